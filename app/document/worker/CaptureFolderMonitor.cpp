/*
 * Builds the four parts of the capture-folder watch, hands them out, and moves the backlog,
 * watcher and rebuild onto a worker thread; the news part stays where it was made. Closing a
 * document holds the watcher. If the close is called off and the released watcher reports that it
 * owes writes, the shot-folder cache is rebuilt.
 */
#include "app/document/worker/CaptureFolderMonitor.h"

#include "app/document/DocumentEnvironment.h"
#include "app/document/worker/CaptureFolderNews.h"
#include "app/document/worker/CaptureFolderRebuild.h"
#include "app/document/worker/CaptureFolderWatch.h"
#include "app/document/worker/LiveBacklog.h"
#include "app/live/StorageCoordinator.h"

namespace Tessery {

// Members are initialised in declaration order, each over the ones before it. Reordering their
// declarations would pass a null pointer into a later constructor.
CaptureFolderMonitor::CaptureFolderMonitor(Platform::Sql::DatabaseQueue& queue,
                                           const DocumentEnvironment& environment, WorkerTasks& tasks,
                                           OperationWarnings& warnings, const WorkerState& state)
    : m_backlog(std::make_unique<LiveBacklog>())
    , m_watch(std::make_unique<CaptureFolderWatch>(*m_backlog, *environment.clock))
    , m_news(std::make_unique<CaptureFolderNews>(warnings, *m_watch))
    , m_shotLocations(std::make_unique<CaptureFolderRebuild>(queue, environment, tasks, state, *m_backlog,
                                                             *m_watch, *m_news)) {}

// The body runs before the members are destroyed, which happens in reverse order: rebuild, news,
// watcher, backlog.
CaptureFolderMonitor::~CaptureFolderMonitor() {
    // Its loop reports to every room until it has stopped.
    m_watch->letGo();
}

void CaptureFolderMonitor::moveToThread(QThread* thread) {
    m_backlog->moveToThread(thread);
    m_watch->moveToThread(thread);
    m_shotLocations->moveToThread(thread);
}

void CaptureFolderMonitor::holdForClosing() {
    m_watch->holdForClosing();
}

void CaptureFolderMonitor::resumeAfterClosing() {
    // The held watcher goes on as the one replaced, owing what it did not write.
    if (m_watch->releaseFromClosing()) {
        // Called only when releaseFromClosing reports true; otherwise the watch resumes as it was.
        m_shotLocations->rebuildShotLocationCache();
    }
}

} // namespace Tessery
