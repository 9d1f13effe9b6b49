#pragma once

#include "app/document/DocumentActions.h"
#include "app/document/OwedCatchUps.h"
#include "app/document/worker/WorkerSide.h"
#include "app/live/CatchUpRequest.h"
#include "app/live/CountedFolder.h"
#include "platform/concurrency/Mutex.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

namespace Keelstone {
struct DocumentSettings;
}

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Tessery {

class CaptureFolderNews;
class CaptureFolderWatch;
class LiveBacklog;
class StorageCoordinator;
class WorkerState;
class WorkerTasks;
struct DocumentEnvironment;

// What the document's location and settings make of its capture folder, made anew as
// they change: which folder is watched, from when it is caught up with (an opened
// document's time away, a folder chosen again, a watch resumed), the watchers it makes,
// whose reports go to the backlog and the news, and with them every shot's folder stored
// with whether it exists (the shot-folder cache).
class CaptureFolderRebuild : public QObject, private DocumentActions::ShotLocations {
    Q_OBJECT

public:
    // The face a view starts this room's operations through, the only way to it.
    DocumentActions::ShotLocations& face() { return *this; }
    CaptureFolderRebuild(Platform::Sql::DatabaseQueue& queue, const DocumentEnvironment& environment,
                         WorkerTasks& tasks, const WorkerState& state, LiveBacklog& backlog,
                         CaptureFolderWatch& watch, CaptureFolderNews& news);

    // Replaces the capture-folder watcher and stores every shot's folder with whether it
    // exists, in one write on the calling thread, for the document's location as it is
    // when the write runs. Throws the database's error.
    void build();
    // Rebuilds the cache and restarts the watcher in a task of the worker's own, so the
    // caller never waits behind an indexing write. A failure goes to `logFailure` (on the
    // task's thread), which logs it in the caller's words; without one it is logged as a
    // failed rebuild.
    using FailureLog = std::function<void(const std::exception&)>;
    std::shared_future<void> rebuildShotLocationCache(FailureLog logFailure = {}) override;
    // Whether the cache and the watcher were built with live folders as they are now
    // (false before the first build).
    bool isCurrent() const;

    // An opened document of identifier `document`: its capture folder may have changed
    // since it was saved, which the first build that knows the document's location
    // catches up with: from the file's time, or from what the document still owed when
    // that file was saved here when that is earlier, and only as far as the folder found
    // is proven the one its rows were counted in (see OwedCatchUps).
    void noteOpenedFromFile(const QUuid& document) EXCLUDES(m_owedMutex);
    // What the document owes its capture folder now, as a save keeps it for the file's next
    // open (see OwedCatchUps::Owed). Any thread.
    OwedCatchUps::Owed owedNow() const;
    // The document file whose state a save at `path` replaces: the one opened or last saved
    // there, as the state was kept for it. Any thread.
    std::optional<OwedCatchUps::DocumentFile> keptFileAt(const QString& path) const EXCLUDES(m_owedMutex);
    // The state is kept for `file` at `path` now.
    void noteKept(const QString& path, const OwedCatchUps::DocumentFile& file) EXCLUDES(m_owedMutex);
    // The folder the document's rows were counted in, which its watchers and index hold
    // the folder at the capture folder's path to.
    CountedFolder& countedFolder() { return *m_countedFolder; }
    // Main thread, before the window's first build: the document was read again from its
    // file (Revert to Saved), not opened.
    void noteOpenedByRevert() { m_openedByRevert = true; }

    // The watcher of the document's capture folder, not started; nullptr when the settings
    // hold no resolved capture folder or the stream cannot be made. With the watcher it
    // replaces, the new one takes over its stream where it can (see
    // StorageCoordinator::create()). `documentName` is the base name of the document file
    // the settings were read for.
    std::shared_ptr<StorageCoordinator> makeWatcher(const Keelstone::DocumentSettings& settings,
                                                    const std::optional<QString>& documentName,
                                                    StorageCoordinator* predecessor = nullptr);

private:
    // The same over `folder`; with `awaySince`, the folder is away and only looked for (see
    // StorageCoordinator::Options::awaySince).
    std::shared_ptr<StorageCoordinator> makeWatcher(const QUrl& folder,
                                                    const Keelstone::DocumentSettings& settings,
                                                    const std::optional<QString>& documentName,
                                                    StorageCoordinator* predecessor,
                                                    std::optional<QDateTime> awaySince = std::nullopt);
    // The catch-up an opened document's first build asks for with its location: from the
    // file's time, or what was owed when it was saved here if that is earlier.
    CatchUpRequest openingCatchUp(const QUrl& location) EXCLUDES(m_owedMutex);

    Platform::Sql::DatabaseQueue& m_queue;
    const DocumentEnvironment& m_environment;
    WorkerTasks& m_tasks;
    const WorkerState& m_state;
    LiveBacklog& m_backlog;
    CaptureFolderWatch& m_watch;
    CaptureFolderNews& m_news;

    // The catch-ups owed to capture folders watched before in this session, by folder:
    // what happened in one since its watch ended is caught up with when it is chosen again.
    // Kept in the rebuild's write.
    mutable Platform::Mutex m_owedMutex;
    QHash<QString, CatchUpRequest> m_owedCatchUps GUARDED_BY(m_owedMutex);
    // The opened document's identifier, for the first build that knows the location,
    // which reads what was kept for its file.
    std::optional<QUuid> m_openedDocument GUARDED_BY(m_owedMutex);
    // The document file the state was read or kept for last, and its path.
    std::optional<std::pair<QString, OwedCatchUps::DocumentFile>> m_keptFile GUARDED_BY(m_owedMutex);
    const std::shared_ptr<CountedFolder> m_countedFolder = std::make_shared<CountedFolder>();
    // Opened from a file: the capture folder may have changed since it was saved. Taken
    // by the first rebuild that knows the location, whichever thread runs it.
    std::atomic<bool> m_catchUpOnFirstLocation{false};
    // Read again from its file by Revert to Saved rather than opened: written on main,
    // read by that rebuild.
    std::atomic<bool> m_openedByRevert{false};
    // The live-folders setting the last build ran with; -1 before the first. Written by
    // the rebuild (a task or the caller), read on main.
    std::atomic<int> m_builtWithLiveFolders{-1};
};

} // namespace Tessery
