/*
 * Shotlist edits (import, add, delete) run as background tasks started through startTask, each
 * returning a shared future. Each task first passes its failure message to warningPassed, then
 * does its work inside m_dbQueue calls. Any exception is logged and shown through warnUser, and
 * the task stops there. Navigation changes go to the main thread through onMain. Deleting moves
 * the selection before the row is removed, because selectPreviousShot looks the shot up among the
 * stored shots.
 */
#include "app/data/editing/ShotFolderNames.h"
#include "app/data/editing/UniqueName.h"
#include "app/document/SessionWorker.h"
#include "app/document/ShotTextImport.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Record.h"
#include "session_core/database/ShotInsertion.h"

#include <QFileInfo>

namespace Tessery {

namespace {

using Platform::Sql::Database;

} // namespace

std::shared_future<void> SessionWorker::importShots(const ImportOutcome& outcome) {
    return startTask([this, outcome] {
        const QString failed = QStringLiteral("The shotlist could not be imported.");
        // Asked anew: its failure is told again.
        warningPassed(failed);
        // The outcome holds either an exception or the chosen file's URL. On an exception it is
        // logged and shown, and no file is read.
        if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) {
            logger().error("Error importing shots from file: %@", Platform::describe(*error));
            warnUser(failed, *error);
            return;
        }
        const QUrl& url = std::get<QUrl>(outcome);
        logger().notice("Importing shots from file: %s", QFileInfo(url.toLocalFile()).fileName());
        QStringList names;
        try {
            // Reading and parsing may throw. Either failure ends the task before the database is
            // touched, so nothing is imported.
            names = ShotTextImport::shotNames(ShotTextImport::readText(url.toLocalFile()));
        } catch (const std::exception& failure) {
            logger().error("%s", Platform::describe(failure));
            warnUser(failed, std::current_exception());
            return;
        }
        std::optional<QString> testFolderName;
        try {
            // Every insert and the read of the stored test folder name share one write. The notice
            // below is then judged against the state just written, and a throw from any step skips
            // it.
            m_dbQueue->write([&](Database& db) {
                for (const QString& name : names) {
                    Keelstone::insertShotIgnoringConflicts(db, Keelstone::Shot(std::nullopt, name));
                }
                testFolderName = storedTestFolderName(db);
            });
        } catch (const std::exception& failure) {
            logger().error("%s", Platform::describe(failure));
            warnUser(failed, std::current_exception());
            return;
        }
        logger().notice("Imported %ld shots from text file.", names.size());
        // Runs only after a successful write. A notice about the imported names and the test
        // folder name is shown as a warning of its own, with its own reason, not as an import
        // failure.
        if (const std::optional<ShotFolderNamesNotice> notice =
                shotFolderNamesNotice(names, testFolderName)) {
            warnUser(notice->description, notice->reason);
        }
    });
}

std::shared_future<void> SessionWorker::addShot() {
    logger().info("Adding a new shot to the shotlist.");
    return startTask([this] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The shot could not be added."));
        std::optional<std::int64_t> id;
        try {
            id = m_dbQueue->write([](Database& db) {
                // The name is chosen against the shot table in the same write that inserts it.
                const QString name =
                    uniqueName(QStringLiteral("New Shot"), db, Keelstone::Shot::databaseTableName);
                Platform::Sql::StatementArguments arguments;
                // RETURNING * makes the insert yield the stored row, so the new id comes back
                // without a second query.
                const QString sql =
                    Keelstone::shotInsertStatement(Keelstone::Shot(std::nullopt, name), {}, arguments) +
                    QStringLiteral(" RETURNING *");
                const auto row = db.fetchOne(sql, arguments);
                return row ? Keelstone::Shot::fromRow(*row).id : std::nullopt;
            });
        } catch (const std::exception& failure) {
            logger().error("Error adding new shot: %s", Platform::describe(failure));
            warnUser(QStringLiteral("The shot could not be added."), std::current_exception());
            return;
        }
        // An insert that returned no row or no id leaves the selection as it was and is only
        // logged. The user is not warned.
        if (!id) {
            logger().error("New shot was saved but is missing an ID. WTF??");
            return;
        }
        logger().debug("Saved new shot: %ld", *id);
        // The id is captured by value, since this closure runs on the main thread after the task's
        // locals are gone.
        onMain([shotID = *id](SessionWorker& worker) {
            worker.setNavigation(ContentViewSelection::shot(shotID));
        });
    });
}

std::shared_future<void> SessionWorker::deleteShot(std::int64_t id) {
    logger().info("Deleting shot %ld from the shotlist.", id);
    return startTask([this, id] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The shot could not be deleted."));
        try {
            // Runs while the shot is still stored, since the lookup needs it in the list. If this
            // throws, the shot is not deleted.
            selectPreviousShot(id);
        } catch (const std::exception& failure) {
            logger().error("Error deleting shot: %s", Platform::describe(failure));
            warnUser(QStringLiteral("The shot could not be deleted."), std::current_exception());
            return;
        }
        try {
            m_dbQueue->write([id](Database& db) { Platform::Sql::deleteOne<Keelstone::Shot>(db, id); });
        } catch (const std::exception& failure) {
            logger().error("Error deleting shot: %s", Platform::describe(failure));
            warnUser(QStringLiteral("The shot could not be deleted."), std::current_exception());
        }
    });
}

// Only changes anything when the given shot is the selected one. The neighbour is taken from the
// shots ordered by name.
void SessionWorker::selectPreviousShot(std::int64_t id) {
    const ContentViewSelection selection = navigation();
    if (selection.kind != ContentViewSelection::Kind::shot) {
        logger().debug("Can't select previous shot, no shot selected.");
        return;
    }
    if (selection.shotID != id) {
        logger().debug("Given shot is not the selected shot, not changing selection.");
        return;
    }
    const std::vector<Keelstone::Shot> shots =
        m_dbQueue->read([](Database& db) { return Keelstone::Shot::all().orderByName().fetchAll(db); });
    // The list still includes the shot being deleted. With fewer than two shots no other shot
    // remains, so navigation falls back to the overview.
    if (shots.size() < 2) {
        logger().error("Can't select previous shot, no shots in the list.");
        onMain([](SessionWorker& worker) {
            worker.setNavigation(ContentViewSelection::section(ContentViewSelection::Kind::overview));
        });
        return;
    }
    const auto found =
        std::find_if(shots.begin(), shots.end(), [id](const auto& shot) { return shot.id == id; });
    if (found == shots.end()) {
        logger().error("Given shot ID %ld is not in the shotlist.", id);
        return;
    }
    // The first shot hands the selection to the one after it, and any other shot to the one before
    // it. With A, B, C, deleting A selects B, deleting B selects A, and deleting C selects B.
    const Keelstone::Shot& chosen = found == shots.begin() ? *std::next(found) : *std::prev(found);
    const std::int64_t chosenID = chosen.id.value_or(0);
    logger().debug("Changing selection to shot %ld %s.", chosenID, chosen.name);
    onMain([chosenID](SessionWorker& worker) { worker.setNavigation(ContentViewSelection::shot(chosenID)); });
}

} // namespace Tessery
