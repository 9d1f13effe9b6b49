#pragma once

#include "app/document/worker/WorkerSide.h"
#include "platform/concurrency/ThreadRole.h"

#include <memory>

class QThread;

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Tessery {

class CaptureFolderNews;
class CaptureFolderRebuild;
class CaptureFolderWatch;
class LiveBacklog;
class OperationWarnings;
class WorkerState;
class WorkerTasks;
struct DocumentEnvironment;

// The watch of the document's capture folder, made of its rooms: the backlog the window
// shows, the watcher that is current, the news the user is told, and the rebuild that
// makes the watchers with the shot-folder cache. It makes them, hands them out, and
// takes the watcher through a close.
class CaptureFolderMonitor {
public:
    CaptureFolderMonitor(Platform::Sql::DatabaseQueue& queue, const DocumentEnvironment& environment,
                         WorkerTasks& tasks, OperationWarnings& warnings, const WorkerState& state);
    // Lets the watcher go, its events not yet written discarded (they would go into a copy
    // that goes with the worker), before the rooms it reports to.
    ~CaptureFolderMonitor();

    CaptureFolderMonitor(const CaptureFolderMonitor&) = delete;
    CaptureFolderMonitor& operator=(const CaptureFolderMonitor&) = delete;

    LiveBacklog& backlog() const { return *m_backlog; }
    CaptureFolderWatch& watch() const { return *m_watch; }
    CaptureFolderNews& news() const { return *m_news; }
    CaptureFolderRebuild& shotLocations() const { return *m_shotLocations; }

    // Hands the rooms that live on a thread to `thread`. On the thread that made them.
    void moveToThread(QThread* thread);

    // The document closes as the user decided about saving (see
    // CaptureFolderWatch::holdForClosing()); resumeAfterClosing() takes the watch up
    // again, owing what happened meanwhile, when the close does not happen after all.
    void holdForClosing() REQUIRES(Platform::mainThread);
    void resumeAfterClosing() REQUIRES(Platform::mainThread);

private:
    // Each made over the ones before it.
    const std::unique_ptr<LiveBacklog> m_backlog;
    const std::unique_ptr<CaptureFolderWatch> m_watch;
    const std::unique_ptr<CaptureFolderNews> m_news;
    const std::unique_ptr<CaptureFolderRebuild> m_shotLocations;
};

} // namespace Tessery
