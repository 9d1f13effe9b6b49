#pragma once

#include "app/document/DocumentActions.h"
#include "app/document/worker/WorkerSide.h"
#include "capture_one/capture_one/CaptureOne.h"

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

class WorkerState;
class WorkerTasks;

// The file table's actions on the selected capture files, in the file manager and in
// Capture One. Each returns at once and works in a task of the worker's; a failure meant
// for the user reaches `onFailure` on the main thread while `context` lives.
class CaptureFileActions final : private DocumentActions::CaptureFiles {
public:
    // The face a view starts this room's operations through, the only way to it.
    DocumentActions::CaptureFiles& face() { return *this; }
    CaptureFileActions(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks,
                       CaptureOne::CaptureOne& captureOne, WorkerState& state);

    CaptureFileActions(const CaptureFileActions&) = delete;
    CaptureFileActions& operator=(const CaptureFileActions&) = delete;

    // The files' URLs in the capture folder, in the order the database returns them;
    // none without a capture folder. Stored paths that leave the capture folder are
    // dropped (logged). Inside a read; throws the database's error.
    static std::vector<QUrl> selectedCaptureFileURLs(Platform::Sql::Database& db,
                                                     const std::optional<QUrl>& baseURL,
                                                     const std::set<std::int64_t>& ids);
    std::shared_future<void> revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) override;
    // Selects the files in Capture One, each folder's files in that folder.
    std::shared_future<void> openFilesInCaptureOne(const std::set<std::int64_t>& ids, QObject* context,
                                                   FailureHandler onFailure) override;

private:
    std::optional<QUrl> baseURL() const;

    Platform::Sql::DatabaseQueue& m_queue;
    WorkerTasks& m_tasks;
    CaptureOne::CaptureOne& m_captureOne;
    WorkerState& m_state;
};

} // namespace Tessery
