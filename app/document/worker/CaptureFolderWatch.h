#pragma once

#include "app/document/worker/LiveBacklog.h"
#include "app/document/worker/WorkerSide.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/ThreadRole.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

namespace Tessery {

class LiveClock;
class StorageCoordinator;

// The watcher (StorageCoordinator) that follows the document's capture folder: which one
// is current, its replacement, and its stop. The backlog follows the current one.
// `coordinatorChanged` is emitted on the thread the watch lives on (the worker's), also
// for a replacement made on another.
class CaptureFolderWatch : public QObject {
    Q_OBJECT

public:
    CaptureFolderWatch(LiveBacklog& backlog, const LiveClock& clock);
    ~CaptureFolderWatch() override;

    CaptureFolderWatch(const CaptureFolderWatch&) = delete;
    CaptureFolderWatch& operator=(const CaptureFolderWatch&) = delete;

    // Any thread: the cache's rebuild replaces it on the database queue.
    std::shared_ptr<StorageCoordinator> coordinator() const EXCLUDES(m_mutex);
    void replace(std::shared_ptr<StorageCoordinator> coordinator) EXCLUDES(m_mutex);
    // Any thread, also a watcher's own loop: runs `read` with `watcher` while it is the
    // current one, under the lock a replacement takes, and tells whether it ran. The
    // watcher is compared, never held: a reference taken on its own loop could be the last
    // one once the worker let it go meanwhile.
    bool readIfCurrent(const StorageCoordinator* watcher,
                       const std::function<void(const StorageCoordinator&)>& read) const EXCLUDES(m_mutex);
    // The watcher stops for good, its events not yet written discarded. Main thread.
    void stop() REQUIRES(Platform::mainThread);
    // Lets the watcher go, its events not yet written discarded: they would go into a
    // copy that goes with the worker. Its owner calls it before the rooms the watcher
    // reports to go; nothing replaces it after.
    void letGo() EXCLUDES(m_mutex);

    // The moment from which the capture folder's files are owed a reading by the document
    // as its database holds it now (see OwedCatchUps::owedBy()). Any thread.
    QDateTime owedCatchUpSince() const;
    // The document closes as the user decided about saving: the watcher stops writing,
    // owing its unfinished catch-up and the events it has not written, and the write it
    // is in ends before this returns, so that a save now holds all the document will
    // hold and nothing edits it after.
    void holdForClosing() REQUIRES(Platform::mainThread);
    // The close did not happen after all: whether the watcher was held, which the hold no
    // longer is; a held watcher goes on as the one a rebuild replaces.
    bool releaseFromClosing() REQUIRES(Platform::mainThread);

signals:
    void coordinatorChanged();

private:
    // Emitted at once on the watch's own thread, else queued there (dropped once the
    // watch has gone).
    void announceCoordinatorChanged();

    LiveBacklog& m_backlog;
    const LiveClock& m_clock;
    // Taken before the backlog's lock when a replacement hands it the new watcher, and
    // before the watcher's own as a read asks it (StorageCoordinator::watchEnded()); the
    // news takes its presence lock before this one.
    friend class CaptureFolderNews;
    mutable Platform::Mutex m_mutex ACQUIRED_BEFORE(LiveBacklog::m_mutex);
    std::shared_ptr<StorageCoordinator> m_coordinator GUARDED_BY(m_mutex);
    // The watcher is held for a close (holdForClosing()).
    bool m_heldForClosing GUARDED_BY(Platform::mainThread) = false;
};

} // namespace Tessery
