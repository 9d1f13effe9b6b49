/*
 * Changes the shotlist table and the document settings in tasks started through m_tasks, writing
 * through m_queue and reporting through m_warnings. Each task first calls warningPassed with its
 * warning text. It then catches any std::exception from reading, writing or parsing, logs it, and
 * passes it to warnUser with that same text. Selection changes go through showOnMain, which posts
 * to the main thread and reaches m_window only while it exists. deleteShot and deleteShots read
 * m_window's navigation from the task and move it off the doomed shots before the rows are
 * deleted.
 */
#include "app/document/worker/ShotlistEdits.h"

#include "app/data/editing/ShotFolderNames.h"
#include "app/data/editing/UniqueName.h"
#include "app/document/ShotTextImport.h"
#include "app/document/worker/OperationWarnings.h"
#include "app/document/worker/WindowState.h"
#include "app/document/worker/WorkerLog.h"
#include "app/document/worker/WorkerTasks.h"
#include "platform/concurrency/MainThread.h"
#include "platform/core/BundleInfo.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/ShotInsertion.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <iterator>
#include <set>

namespace Tessery {

namespace {

using Platform::Sql::Database;
using Platform::Sql::DatabaseValue;

// A function-local static, built once on the first call even when tasks call it from several
// threads. Its "ViewMenu" category keeps setNestingMode's failures apart from the workerLog lines.
const Platform::Logger& viewMenuLogger() {
    static const Platform::Logger instance(QString::fromUtf8(Platform::BundleInfo::identifier),
                                           QStringLiteral("ViewMenu"));
    return instance;
}

// Shots without an id are skipped, so the result can be shorter than shots. Callers log
// shots.size(), not this count.
std::vector<std::int64_t> idsOf(const std::vector<Keelstone::Shot>& shots) {
    std::vector<std::int64_t> ids;
    for (const Keelstone::Shot& shot : shots) {
        if (shot.id) {
            ids.push_back(*shot.id);
        }
    }
    return ids;
}

// Runs one statement per id in the caller's write: "UPDATE shotlist SET ... WHERE id = ?".
// Rows that no longer exist are left alone.
void updateEach(Database& db, const QString& assignment, const std::vector<std::int64_t>& ids) {
    // The SQL text is the same for every id, so cachedStatement is asked for one statement each
    // time. For example, assignment "\"nickname\" = NULL" gives UPDATE "shotlist" SET "nickname" =
    // NULL WHERE "id" = ?.
    const QString sql = QStringLiteral("UPDATE \"shotlist\" SET %1 WHERE \"id\" = ?").arg(assignment);
    for (const std::int64_t id : ids) {
        db.cachedStatement(sql).execute({DatabaseValue(id)});
    }
}

// The set list a drop stores: without the "/" at either end, as a shot stores it.
std::optional<QString> trimmedSetList(const std::optional<QString>& setList) {
    // Uses the shot's own trimming, so a drop stores the set list exactly as a saved shot would.
    // For example, "/A/B/" becomes "A/B".
    Keelstone::Shot shot;
    shot.setTrimmingSetList(setList);
    return shot.setList;
}

} // namespace

ShotlistEdits::ShotlistEdits(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks,
                             OperationWarnings& warnings, WindowState& window)
    : m_queue(queue)
    , m_tasks(tasks)
    , m_warnings(warnings)
    , m_window(window) {}

void ShotlistEdits::showOnMain(const ContentViewSelection& selection) {
    // The window is held through a QPointer, so a selection posted after the WindowState is
    // destroyed is dropped.
    Platform::runOnMain([window = QPointer<WindowState>(&m_window), selection] {
        if (window) {
            window->setNavigation(selection);
        }
    });
}

std::shared_future<void> ShotlistEdits::importShots(const ImportOutcome& outcome) {
    return m_tasks.start([this, outcome] {
        const QString failed = QStringLiteral("The shotlist could not be imported.");
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(failed);
        // outcome is either the chooser's error or the file's URL. An error is reported under the
        // same text as a read or write failure.
        if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) {
            workerLog().error("Error importing shots from file: %@", Platform::describe(*error));
            m_warnings.warnUser(failed, *error);
            return;
        }
        const QUrl& url = std::get<QUrl>(outcome);
        workerLog().notice("Importing shots from file: %s", QFileInfo(url.toLocalFile()).fileName());
        QStringList names;
        try {
            // Reading and parsing finish before any write starts, so a file that cannot be read or
            // parsed leaves the database untouched.
            names = ShotTextImport::shotNames(ShotTextImport::readText(url.toLocalFile()));
        } catch (const std::exception& failure) {
            workerLog().error("%s", Platform::describe(failure));
            m_warnings.warnUser(failed, std::current_exception());
            return;
        }
        std::optional<QString> testFolderName;
        try {
            // Every name is inserted in one write through insertShotIgnoringConflicts. The test
            // folder name is read in that same write for the notice below.
            m_queue.write([&](Database& db) {
                for (const QString& name : names) {
                    Keelstone::insertShotIgnoringConflicts(db, Keelstone::Shot(std::nullopt, name));
                }
                testFolderName = storedTestFolderName(db);
            });
        } catch (const std::exception& failure) {
            workerLog().error("%s", Platform::describe(failure));
            m_warnings.warnUser(failed, std::current_exception());
            return;
        }
        // names.size() counts every name read from the file, whether or not its insert added a
        // row.
        workerLog().notice("Imported %ld shots from text file.", names.size());
        // The folder-name notice goes to the user through warnUser as well, but only after the
        // write has succeeded.
        if (const std::optional<ShotFolderNamesNotice> notice =
                shotFolderNamesNotice(names, testFolderName)) {
            m_warnings.warnUser(notice->description, notice->reason);
        }
    });
}

std::shared_future<void> ShotlistEdits::addShot() {
    workerLog().info("Adding a new shot to the shotlist.");
    return m_tasks.start([this] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(QStringLiteral("The shot could not be added."));
        std::optional<std::int64_t> id;
        try {
            id = m_queue.write([](Database& db) {
                // uniqueName checks the shot table inside the same write that inserts the new row.
                const QString name =
                    uniqueName(QStringLiteral("New Shot"), db, Keelstone::Shot::databaseTableName);
                Platform::Sql::StatementArguments arguments;
                const QString sql =
                    Keelstone::shotInsertStatement(Keelstone::Shot(std::nullopt, name), {}, arguments) +
                    QStringLiteral(" RETURNING *");
                const auto row = db.fetchOne(sql, arguments);
                // No row, or a row without an id, gives nullopt. The task then logs an error and
                // returns without changing the selection.
                return row ? Keelstone::Shot::fromRow(*row).id : std::nullopt;
            });
        } catch (const std::exception& failure) {
            workerLog().error("Error adding new shot: %s", Platform::describe(failure));
            m_warnings.warnUser(QStringLiteral("The shot could not be added."), std::current_exception());
            return;
        }
        if (!id) {
            workerLog().error("New shot was saved but is missing an ID. WTF??");
            return;
        }
        workerLog().debug("Saved new shot: %ld", *id);
        // The window moves to the new shot once the write has finished.
        showOnMain(ContentViewSelection::shot(*id));
    });
}

std::shared_future<void> ShotlistEdits::deleteShot(std::int64_t id) {
    workerLog().info("Deleting shot %ld from the shotlist.", id);
    return m_tasks.start([this, id] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(QStringLiteral("The shot could not be deleted."));
        // The selection is moved before the delete. If reading the selection or the shot list
        // fails, the task returns here and the shot is not deleted.
        try {
            selectPreviousShot(id);
        } catch (const std::exception& failure) {
            workerLog().error("Error deleting shot: %s", Platform::describe(failure));
            m_warnings.warnUser(QStringLiteral("The shot could not be deleted."), std::current_exception());
            return;
        }
        try {
            // A separate write after the selection has been posted. A failure here is reported
            // with the same text as one in selectPreviousShot.
            m_queue.write([id](Database& db) { Platform::Sql::deleteOne<Keelstone::Shot>(db, id); });
        } catch (const std::exception& failure) {
            workerLog().error("Error deleting shot: %s", Platform::describe(failure));
            m_warnings.warnUser(QStringLiteral("The shot could not be deleted."), std::current_exception());
        }
    });
}

void ShotlistEdits::selectPreviousShot(std::int64_t id) {
    // Read under the WindowState mutex from this task's thread, so a change made on the main
    // thread at the same moment is seen either whole or not at all.
    const ContentViewSelection selection = m_window.navigation();
    if (selection.kind != ContentViewSelection::Kind::shot) {
        workerLog().debug("Can't select previous shot, no shot selected.");
        return;
    }
    if (selection.shotID != id) {
        workerLog().debug("Given shot is not the selected shot, not changing selection.");
        return;
    }
    const std::vector<Keelstone::Shot> shots =
        m_queue.read([](Database& db) { return Keelstone::Shot::all().orderByName().fetchAll(db); });
    // With fewer than two shots there is no other shot to move to, so the window goes to the
    // overview instead.
    if (shots.size() < 2) {
        workerLog().error("Can't select previous shot, no shots in the list.");
        showOnMain(ContentViewSelection::section(ContentViewSelection::Kind::overview));
        return;
    }
    const auto found =
        std::find_if(shots.begin(), shots.end(), [id](const auto& shot) { return shot.id == id; });
    if (found == shots.end()) {
        workerLog().error("Given shot ID %ld is not in the shotlist.", id);
        return;
    }
    // Takes the shot before it in name order, or the next one when it is first. With Alpha, Beta
    // and Gamma, deleting Alpha picks Beta and deleting Gamma picks Beta.
    const Keelstone::Shot& chosen = found == shots.begin() ? *std::next(found) : *std::prev(found);
    const std::int64_t chosenID = chosen.id.value_or(0);
    workerLog().debug("Changing selection to shot %ld %s.", chosenID, chosen.name);
    showOnMain(ContentViewSelection::shot(chosenID));
}

std::shared_future<void> ShotlistEdits::setNestingMode(Keelstone::NestingMode mode) {
    return m_tasks.start([this, mode] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(QStringLiteral("The sidebar’s grouping could not be changed."));
        try {
            m_queue.write([mode](Database& db) {
                // No WHERE clause: every row of documentSettings gets the mode. changesCount()
                // below counts only this UPDATE's rows.
                db.execute(QStringLiteral("UPDATE \"documentSettings\" SET \"sidebarNestingMode\" = ?"),
                           {DatabaseValue(Keelstone::rawValue(mode))});
                // A document whose settings were never written gets its row now, so the
                // choice is not lost.
                if (db.changesCount() == 0) {
                    Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::fetchOrDefault(db);
                    settings.sidebarNestingMode = mode;
                    settings.save(db);
                }
            });
        } catch (const std::exception& failure) {
            // Logged under the ViewMenu category, not through workerLog.
            viewMenuLogger().error("Failed to set sidebar nesting mode: %s", Platform::describe(failure));
            m_warnings.warnUser(QStringLiteral("The sidebar’s grouping could not be changed."),
                                std::current_exception());
        }
    });
}

std::shared_future<void> ShotlistEdits::toggleDroppedStatus(const std::vector<Keelstone::Shot>& shots,
                                                            bool dropped) {
    workerLog().info("Toggling dropped status for %ld shots from the shotlist.", qint64(shots.size()));
    // The ids are collected on the calling thread. The task copies only them and dropped, not the
    // shots.
    const std::vector<std::int64_t> ids = idsOf(shots);
    return m_tasks.start([this, ids, dropped] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(dropped ? QStringLiteral("The shots could not be marked as dropped.")
                                         : QStringLiteral("The shots could not be marked as not dropped."));
        try {
            m_queue.write([&](Database& db) {
                // Sets or clears bit 1024 and keeps the other bits: a status of 5 becomes 1029
                // when dropped, and 1029 becomes 5 when not dropped.
                updateEach(db,
                           dropped ? QStringLiteral("\"status\" = \"status\" | 1024")
                                   : QStringLiteral("\"status\" = \"status\" & ~1024"),
                           ids);
            });
        } catch (const std::exception& failure) {
            workerLog().error("%s", Platform::describe(failure));
            m_warnings.warnUser(dropped ? QStringLiteral("The shots could not be marked as dropped.")
                                        : QStringLiteral("The shots could not be marked as not dropped."),
                                std::current_exception());
        }
    });
}

std::shared_future<void> ShotlistEdits::resetNicknames(const std::vector<Keelstone::Shot>& shots) {
    const std::vector<std::int64_t> ids = idsOf(shots);
    // count is shots.size() and includes shots without an id. It is used only in the failure log
    // line.
    const qint64 count = qint64(shots.size());
    return m_tasks.start([this, ids, count] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(QStringLiteral("The shots’ nicknames could not be reset."));
        try {
            m_queue.write([&](Database& db) { updateEach(db, QStringLiteral("\"nickname\" = NULL"), ids); });
        } catch (const std::exception& failure) {
            workerLog().error("Failed save the %ld shot nicknames: %s", count, Platform::describe(failure));
            m_warnings.warnUser(QStringLiteral("The shots’ nicknames could not be reset."),
                                std::current_exception());
        }
    });
}

std::shared_future<void> ShotlistEdits::updateSetList(std::int64_t shotID,
                                                      const std::optional<QString>& setList) {
    // Trimmed on the calling thread, so the task stores the value it is handed.
    const std::optional<QString> stored = trimmedSetList(setList);
    return m_tasks.start([this, shotID, stored] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(QStringLiteral("The shot could not be moved into its set list."));
        try {
            m_queue.write([&](Database& db) {
                // An empty optional is stored as SQL NULL. An id with no row updates nothing and
                // raises no error.
                db.execute(QStringLiteral("UPDATE \"shotlist\" SET \"setList\" = ? WHERE \"id\" = ?"),
                           {stored ? DatabaseValue(*stored) : DatabaseValue(), DatabaseValue(shotID)});
            });
        } catch (const std::exception& failure) {
            workerLog().error("Failed to move shot %ld into its set list: %s", shotID,
                              Platform::describe(failure));
            m_warnings.warnUser(QStringLiteral("The shot could not be moved into its set list."),
                                std::current_exception());
        }
    });
}

std::shared_future<void> ShotlistEdits::deleteShots(const std::vector<std::int64_t>& ids) {
    workerLog().info("Deleting %ld shots from the shotlist.", qint64(ids.size()));
    return m_tasks.start([this, ids] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(QStringLiteral("The shots could not be deleted."));
        // A std::set drops duplicate ids and orders them, so each shot is deleted once.
        const std::set<std::int64_t> doomed(ids.begin(), ids.end());
        try {
            const ContentViewSelection selection = m_window.navigation();
            // The selection moves only when the shown shot is among those being deleted. Otherwise
            // the rows are just deleted.
            if (selection.kind == ContentViewSelection::Kind::shot && doomed.count(selection.shotID) != 0) {
                // The nearest shot before the selected one that stays, else the nearest after it.
                const std::vector<Keelstone::Shot> shots = m_queue.read(
                    [](Database& db) { return Keelstone::Shot::all().orderByName().fetchAll(db); });
                const auto selected =
                    std::find_if(shots.begin(), shots.end(),
                                 [&](const Keelstone::Shot& shot) { return shot.id == selection.shotID; });
                const auto stays = [&](const Keelstone::Shot& shot) {
                    return shot.id && doomed.count(*shot.id) == 0;
                };
                std::optional<std::int64_t> next;
                if (selected != shots.end()) {
                    // The reverse iterator made from selected starts at the shot just before it.
                    // With A, B, C and D by name, C selected and B and C doomed, before skips B
                    // and picks A. With A selected and A and B doomed, before finds nothing and
                    // after skips A and B and picks C.
                    const auto before =
                        std::find_if(std::make_reverse_iterator(selected), shots.rend(), stays);
                    const auto after = std::find_if(selected, shots.end(), stays);
                    if (before != shots.rend()) {
                        next = before->id;
                    } else if (after != shots.end()) {
                        next = after->id;
                    }
                }
                // When no shot survives, or the selected shot is missing from the read, the window
                // goes to the overview.
                showOnMain(next ? ContentViewSelection::shot(*next)
                                : ContentViewSelection::section(ContentViewSelection::Kind::overview));
            }
            // All rows are deleted in one write, after the new selection has already been posted.
            m_queue.write([&](Database& db) {
                for (const std::int64_t id : doomed) {
                    Platform::Sql::deleteOne<Keelstone::Shot>(db, id);
                }
            });
        } catch (const std::exception& failure) {
            workerLog().error("Error deleting shot: %s", Platform::describe(failure));
            m_warnings.warnUser(QStringLiteral("The shots could not be deleted."), std::current_exception());
        }
    });
}

} // namespace Tessery
