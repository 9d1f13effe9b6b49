#pragma once

#include "app/document/ContentViewSelection.h"
#include "app/document/DocumentActions.h"
#include "app/document/worker/WorkerSide.h"
#include "session_core/database/NestingMode.h"
#include "session_core/database/Shot.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <future>
#include <optional>
#include <variant>
#include <vector>

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Tessery {

class OperationWarnings;
class WindowState;
class WorkerTasks;

// The shotlist's edits: shots added, deleted, imported from a text file and changed from
// the sidebar, the menus and the shot context menu. Each returns at once and writes in a
// task of the worker's own, with its log lines; a failure is logged and told to the user
// of the document's window. Shots are changed by id, and only the column the edit is
// about: a shot deleted meanwhile stays deleted. The future is ready once the task and
// what it posted to the main thread have run.
class ShotlistEdits final : private DocumentActions::Shotlist {
public:
    // The face a view starts this room's operations through, the only way to it.
    DocumentActions::Shotlist& face() { return *this; }
    ShotlistEdits(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks, OperationWarnings& warnings,
                  WindowState& window);

    ShotlistEdits(const ShotlistEdits&) = delete;
    ShotlistEdits& operator=(const ShotlistEdits&) = delete;

    // The shots of a text file, from the file chooser's outcome.
    std::shared_future<void> importShots(const ImportOutcome& outcome) override;
    // A shot with a new unique name, which the window then shows.
    std::shared_future<void> addShot() override;
    std::shared_future<void> deleteShot(std::int64_t id) override;
    // Deletes the shots in one write, first moving the selection off them.
    std::shared_future<void> deleteShots(const std::vector<std::int64_t>& ids) override;
    // Moves the selection off the shot about to be deleted. Runs off the main thread;
    // throws the database's error.
    void selectPreviousShot(std::int64_t id);
    std::shared_future<void> setNestingMode(Keelstone::NestingMode mode) override;
    std::shared_future<void> toggleDroppedStatus(const std::vector<Keelstone::Shot>& shots,
                                                 bool dropped) override;
    std::shared_future<void> resetNicknames(const std::vector<Keelstone::Shot>& shots) override;
    // Moves one shot into a set list ("/" at either end dropped; none or "" at the top
    // level stays as given). Nothing for an id of no shot.
    std::shared_future<void> updateSetList(std::int64_t shotID,
                                           const std::optional<QString>& setList) override;

private:
    // Shows `selection` in the window, on the main thread while the window's state lives.
    void showOnMain(const ContentViewSelection& selection);

    Platform::Sql::DatabaseQueue& m_queue;
    WorkerTasks& m_tasks;
    OperationWarnings& m_warnings;
    WindowState& m_window;
};

} // namespace Tessery
