#pragma once

#include "app/document/DocumentActions.h"
#include "app/document/worker/WorkerSide.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"

#include <QUrl>
#include <future>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

class OperationWarnings;
class WorkerState;
class WorkerTasks;

// The folder export: every shot's capture folder made inside the capture folder, as the
// capture pattern names it. Logs its failure and never throws; tells the user of the
// shots that got no folder.
class FolderExport final : private DocumentActions::FolderExport {
public:
    // The face a view starts this room's operations through, the only way to it.
    DocumentActions::FolderExport& face() { return *this; }
    FolderExport(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks, OperationWarnings& warnings,
                 WorkerState& state);

    FolderExport(const FolderExport&) = delete;
    FolderExport& operator=(const FolderExport&) = delete;

    std::shared_future<void> exportCaptureFolders() override;
    struct ExportInputs {
        std::vector<Keelstone::Shot> shots;
        Keelstone::MatchingPattern capturePattern;
        Keelstone::DocumentSettings settings;
    };
    static ExportInputs readExportInputs(Platform::Sql::Database& db, const std::optional<QUrl>& baseURL);

private:
    std::optional<QUrl> baseURL() const;

    Platform::Sql::DatabaseQueue& m_queue;
    WorkerTasks& m_tasks;
    OperationWarnings& m_warnings;
    WorkerState& m_state;
};

} // namespace Tessery
