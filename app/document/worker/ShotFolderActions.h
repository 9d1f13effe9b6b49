#pragma once

#include "app/document/DocumentActions.h"
#include "app/document/worker/WorkerSide.h"
#include "capture_one/capture_one/CaptureOne.h"
#include "platform/concurrency/ThreadRole.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/ShotFolders.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <variant>
#include <vector>

namespace Platform::Sql {
class Database;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

class OperationWarnings;
class WorkerState;
class WorkerTasks;

// The shots' folders: the capture folder's folders listed for the shot importer, and the
// shot context menu's actions on one shot's folder, in the file manager and in Capture One.
// Each logs its failure and never throws.
class ShotFolderActions final : private DocumentActions::ShotFolders {
public:
    // The face a view starts this room's operations through, the only way to it.
    DocumentActions::ShotFolders& face() { return *this; }
    ShotFolderActions(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks, OperationWarnings& warnings,
                      CaptureOne::CaptureOne& captureOne, WorkerState& state);

    ShotFolderActions(const ShotFolderActions&) = delete;
    ShotFolderActions& operator=(const ShotFolderActions&) = delete;

    // Shot import from the capture folder's folders: lists the folders below
    // `captureFolder` in a task of the worker's own and hands the listing (or its error)
    // to `done` on the main thread while `context` lives.
    std::shared_future<void> listShotFolders(const QUrl& captureFolder,
                                             const std::optional<QString>& testFolderName, QObject* context,
                                             std::function<void(const ShotFolderListing&)> done) override;

    // The shot's folder from the cache, refused when it lies outside the capture folder.
    // Throws.
    QUrl shotFolderURL(Platform::Sql::Database& db, const Keelstone::Shot& shot) const;
    // The shot context menu's folder actions; each tells the user of its failure. The
    // Capture One ones do nothing while Capture One is not running. Main thread.
    void openInFinder(const Keelstone::Shot& shot) override;
    void openInCaptureOne(const Keelstone::Shot& shot) override;
    void setCaptureFolder(const Keelstone::Shot& shot) override;
    void addFavorite(const Keelstone::Shot& shot) override;
    void removeFavorite(const Keelstone::Shot& shot) override;

private:
    Platform::Sql::DatabaseQueue& m_queue;
    WorkerTasks& m_tasks;
    OperationWarnings& m_warnings;
    CaptureOne::CaptureOne& m_captureOne;
    WorkerState& m_state;
};

} // namespace Tessery
