#pragma once

#include "app/document/worker/WorkerSide.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/ThreadRole.h"

#include <QObject>
#include <vector>

namespace Tessery {

class StorageCoordinator;

// The capture-folder watcher's backlog as the main thread shows it: the RAW files whose
// events it has received and not yet written (each once, with its sidecars), with the
// files its catch-up has found and not yet written, and whether it is catching up. The
// watcher reports from any thread; the main thread announces the latest report once per
// turn of its event loop however many came, and every milestone (a catch-up's start, its
// end, the files it found) in order. Each signal is emitted on the thread the backlog
// lives on (the worker's).
class LiveBacklog : public QObject {
    Q_OBJECT

public:
    LiveBacklog() = default;

    // Files not yet written, as last announced on the main thread (0 without a watcher).
    int pendingLiveEvents() const {
        Platform::assertMainThread();
        return m_announced.pending;
    }
    // Whether the watcher is comparing the folder with the document (after opening, or
    // after lost events), as last announced on the main thread.
    bool catchingUp() const {
        Platform::assertMainThread();
        return m_announced.catchingUp;
    }

    // Any thread: `watcher` (nullptr for none) is the one whose reports count from now on,
    // starting from its figures as they are: a replaced watcher drains its queue unseen.
    void follow(const StorageCoordinator* watcher) EXCLUDES(m_mutex);
    // Any thread: `watcher`'s count of files not yet written and whether it is catching
    // up; dropped unless it is the watcher followed.
    void note(const StorageCoordinator* watcher, int pending, bool catchingUp) EXCLUDES(m_mutex);

signals:
    // Main thread: the count of files waiting to be written changed (see
    // pendingLiveEvents()); 0 once they all are.
    void pendingLiveEventsChanged(int count);
    // Main thread: a catch-up started or ended (see catchingUp()). Both values are
    // stored before either signal is emitted.
    void catchingUpChanged(bool catchingUp);

private:
    struct Report {
        int pending = 0;
        bool catchingUp = false;
    };
    // A report announced for itself: a catch-up's start or end, or the files it found.
    struct Milestone {
        Report report;
        bool found = false;
    };
    // Keeps the report and has the main thread announce it.
    void store(Report report) REQUIRES(m_mutex);
    // Main thread: announces the milestones kept since the last turn, then the latest report.
    void announce() REQUIRES(Platform::mainThread) EXCLUDES(m_mutex);
    void announce(Report report) REQUIRES(Platform::mainThread);

    // Taken under the watch's lock (see CaptureFolderWatch::replace()); takes nothing further.
    friend class CaptureFolderWatch;
    Platform::Mutex m_mutex;
    // The watcher followed; only compared, never followed as a pointer.
    const StorageCoordinator* m_watcher GUARDED_BY(m_mutex) = nullptr;
    // Its last report, the milestones not yet announced and whether an announcement is
    // posted.
    Report m_latest GUARDED_BY(m_mutex);
    std::vector<Milestone> m_milestones GUARDED_BY(m_mutex);
    bool m_posted GUARDED_BY(m_mutex) = false;
    Report m_announced GUARDED_BY(Platform::mainThread);
};

} // namespace Tessery
