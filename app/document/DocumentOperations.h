#pragma once

// The worker's own: a view reaches the document through its ViewContext. One refusal
// per file, whichever of the worker's headers it came by first.
#if defined(TESSERY_VIEW_CODE) && !defined(TESSERY_VIEW_REFUSED)
#define TESSERY_VIEW_REFUSED
#error "a view reaches the document through its ViewContext, never through the worker's rooms"
#endif

#include "capture_one/capture_one/CaptureOne.h"
#include "platform/concurrency/ThreadRole.h"
#include "session_core/database/Shot.h"

#include <QObject>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <vector>

namespace Platform::Sql {
class Database;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

class OperationWarnings;
class WorkerState;
class WorkerTasks;

// The operations the user starts on the document's files and folders: the shot context
// menu's folder actions and the file table's. Each logs its failure and never throws.
class DocumentOperations {
public:
    DocumentOperations(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks, OperationWarnings& warnings,
                       CaptureOne::CaptureOne& captureOne, const WorkerState& state);

    DocumentOperations(const DocumentOperations&) = delete;
    DocumentOperations& operator=(const DocumentOperations&) = delete;

    // The shot's folder from the cache, refused when it lies outside the capture folder.
    // Throws.
    QUrl shotFolderURL(Platform::Sql::Database& db, const Keelstone::Shot& shot) const;
    // The shot context menu's folder actions; each tells the user of its failure. The
    // Capture One ones do nothing while Capture One is not running. Main thread.
    void openInFinder(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);
    void openInCaptureOne(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);
    void setCaptureFolder(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);
    void addFavorite(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);
    void removeFavorite(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);

    // File-table actions. Each returns at once and works in a task of the worker's; a
    // failure meant for the user reaches `onFailure` on the main thread while `context`
    // lives.
    using FailureHandler = std::function<void(std::exception_ptr)>;
    // The files' URLs in the capture folder, in the order the database returns them;
    // none without a capture folder. Stored paths that leave the capture folder are
    // dropped (logged). Inside a read; throws the database's error.
    static std::vector<QUrl> selectedCaptureFileURLs(Platform::Sql::Database& db,
                                                     const std::optional<QUrl>& baseURL,
                                                     const std::set<std::int64_t>& ids);
    std::shared_future<void> revealCaptureFilesInFinder(const std::set<std::int64_t>& ids);
    // Selects the files in Capture One, each folder's files in that folder.
    std::shared_future<void> openFilesInCaptureOne(const std::set<std::int64_t>& ids,
                                                   QObject* context = nullptr, FailureHandler onFailure = {});

private:
    std::optional<QUrl> baseURL() const;

    Platform::Sql::DatabaseQueue& m_queue;
    WorkerTasks& m_tasks;
    OperationWarnings& m_warnings;
    CaptureOne::CaptureOne& m_captureOne;
    const WorkerState& m_state;
};

} // namespace Tessery
