/*
 * Tests DocumentEdits, the handle a view gets from SessionWorker::edits(), and the doors it hands
 * out to the worker's rooms. The first group destroys the worker first and checks that every edit
 * and door then fails or finishes at once without throwing, that no door can be cast back to a
 * room or the worker, and that the status object stays readable. The fixture tests run real SQLite
 * edits through a live worker: reading shots by id, one-column text commits, error codes and
 * rollback on failure, pattern add, duplicate and delete, and reads that do not wait behind a held
 * write. Callbacks and signals arrive through the main event loop, so those tests pump it with
 * spinUntil.
 */
#include "app/document/DocumentEdits.h"
#include "app/document/SessionStatus.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/Record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

using namespace Tessery;
using Keelstone::DocumentSettings;
using Keelstone::MatchingPattern;
using Platform::Sql::Database;

// Spins the main thread until `done` holds; fails the test after ten seconds.
template <typename Done>
void spinUntil(Done done) {
    // Each pass handles pending events for up to 20 ms, which lets callbacks posted to the main
    // thread run while the loop waits.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // done() is checked again after the loop, so a condition that became true during the last pass
    // still passes.
    ASSERT_TRUE(done());
}

std::int64_t addShot(SessionWorker& worker, const QString& name) {
    // The insert and lastInsertedRowID run inside the same write closure, so the returned id is
    // this insert's row.
    return worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"), {name});
        return db.lastInsertedRowID();
    });
}

class DocumentEditsTest : public ::testing::Test {
protected:
    SessionWorker m_worker{false};
    // Built from m_worker, which is declared first and so already constructed when this
    // initializer runs.
    DocumentEdits m_edits = m_worker.edits();
};

// The edits a view holds outlive the worker that made them, and with it its database.
TEST(DocumentEditsWithoutDatabase, EveryEditReturnsItsFailureInsteadOfThrowing) {
    auto worker = std::make_unique<SessionWorker>(false);
    const DocumentEdits edits = worker->edits();
    // The worker is reset before any case runs, so every edit below meets an edits object whose
    // database is gone.
    worker.reset();
    // Each case reduces its edit to an EditOutcome; callback-style edits return whatever their
    // callback has set by the time the call returns.
    const std::pair<const char*, std::function<EditOutcome()>> cases[] = {
        {"commitText",
         [&] {
             return edits
                 .commitText(EditedText::shotName, Platform::Sql::DatabaseValue(std::int64_t(1)),
                             QStringLiteral("x"))
                 .outcome;
         }},
        {"sidebarGroupStates",
         [&] {
             EditOutcome outcome;
             edits.sidebarGroupStates([&](EditResult<std::vector<Keelstone::SidebarGroupState>> delivered) {
                 outcome = delivered.outcome;
             });
             return outcome;
         }},
        {"saveSidebarGroupState",
         [&] {
             EditOutcome outcome;
             edits.saveSidebarGroupState(true, QStringLiteral("/Set"),
                                         [&](EditOutcome delivered) { outcome = delivered; });
             return outcome;
         }},
        {"addPattern", [&] { return edits.addPattern().outcome; }},
        {"duplicatePattern", [&] { return edits.duplicatePattern(1).outcome; }},
        {"capturePattern", [&] { return edits.capturePattern().outcome; }},
        {"updatePatternText", [&] { return edits.updatePatternText(1, QStringLiteral("x")); }},
        {"applyCapturePreset", [&] { return edits.applyCapturePreset(QStringLiteral("x")); }},
        {"applyOutputPreset",
         [&] { return edits.applyOutputPreset(MatchingPattern{}, QStringLiteral("x")); }},
        {"changeSettings", [&] { return edits.changeSettings([](DocumentSettings&) {}); }},
        {"setFolder",
         [&] { return edits.setFolder(&DocumentSettings::outputFolder, std::nullopt, std::nullopt); }},
        {"saveImportedShots", [&] { return edits.saveImportedShots({}, 0, std::nullopt).outcome; }},
        {"shots", [&] { return edits.shots({1}).outcome; }},
        {"deletePattern",
         [&] {
             EditOutcome outcome;
             edits.deletePattern(1, [&](EditOutcome delivered) { outcome = delivered; });
             return outcome;
         }},
        {"trimWhitespaceOfAllPatterns",
         [&] {
             EditOutcome outcome;
             edits.trimWhitespaceOfAllPatterns([&](EditOutcome delivered) { outcome = delivered; });
             return outcome;
         }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        EditOutcome outcome;
        // The assignment sits inside EXPECT_NO_THROW, so a throwing edit is reported and the
        // failed() check below still runs on the default outcome.
        EXPECT_NO_THROW(outcome = edit());
        EXPECT_TRUE(outcome.failed());
    }
}

// What a cast from the face `handed` (an edits' door) or from the room's own face `own`
// reaches: any object, the room, the worker.
template <typename Room, typename Face>
std::vector<const void*> reachedByCasts(const std::type_identity_t<Face>& handed, const Face& own) {
    // Holds six pointers: for each of the two faces, the result of casting it to QObject, to Room
    // and to SessionWorker.
    std::vector<const void*> reached;
    // std::type_identity_t keeps `handed` out of template deduction, so Face comes from `own`
    // alone and the handed door must convert to that same face type.
    for (const Face* face : {&handed, &own}) {
        reached.push_back(dynamic_cast<const QObject*>(face));
        reached.push_back(dynamic_cast<const Room*>(face));
        reached.push_back(dynamic_cast<const SessionWorker*>(face));
    }
    return reached;
}

// A face is no room: no cast from a face, as an edits hands it out or as the room hands
// it to the edits, reaches an object a view could emit, disconnect or delete.
TEST(DocumentActionsFaces, NoCastReachesTheRoomOrTheWorker) {
    auto worker = std::make_unique<SessionWorker>(false);
    const DocumentEdits edits = worker->edits();
    // Each entry pairs the door the edits hand out with the face the room itself gives; for
    // warnings the worker is the room and its warnings() is the face.
    const std::pair<const char*, std::function<std::vector<const void*>()>> faces[] = {
        {"shotlist",
         [&] { return reachedByCasts<ShotlistEdits>(edits.shotlist(), worker->shotlist().face()); }},
        {"indexing",
         [&] { return reachedByCasts<DocumentIndexing>(edits.indexing(), worker->indexing().face()); }},
        {"reports",
         [&] { return reachedByCasts<DocumentReports>(edits.reports(), worker->reports().face()); }},
        {"folderExport",
         [&] { return reachedByCasts<FolderExport>(edits.folderExport(), worker->folderExport().face()); }},
        {"shotFolders",
         [&] {
             return reachedByCasts<ShotFolderActions>(edits.shotFolders(), worker->shotFolders().face());
         }},
        {"captureFiles",
         [&] {
             return reachedByCasts<CaptureFileActions>(edits.captureFiles(), worker->captureFiles().face());
         }},
        {"shotLocations",
         [&] {
             return reachedByCasts<CaptureFolderRebuild>(edits.shotLocations(),
                                                         worker->monitor().shotLocations().face());
         }},
        {"window", [&] { return reachedByCasts<WindowState>(edits.window(), worker->window().face()); }},
        {"warnings", [&] { return reachedByCasts<SessionWorker>(edits.warnings(), worker->warnings()); }},
    };
    for (const auto& [name, casts] : faces) {
        SCOPED_TRACE(name);
        for (const void* reached : casts()) {
            // Every one of the six casts must give null for the test to pass.
            EXPECT_EQ(reached, nullptr);
        }
    }
}

// A view starts the worker's operations through the doors its edits hand out, which
// reach the worker's own rooms while it lives.
TEST(DocumentEditsActions, ReachTheWorkersRooms) {
    SessionWorker worker{false};
    const DocumentEdits edits = worker.edits();
    // Window and indexing calls are checked right after they are made, so these doors act
    // synchronously on the worker.
    edits.window().setNavigation(ContentViewSelection::shot(7));
    EXPECT_EQ(worker.window().navigation().shotID, 7);
    edits.window().raise(WindowRequest::presentWizard);
    EXPECT_TRUE(worker.window().raised(WindowRequest::presentWizard));
    edits.indexing().setForceOutputGeneration(true);
    EXPECT_TRUE(worker.forceOutputGeneration());

    // The warning reaches the spy through the event loop, which is why the count is awaited with
    // spinUntil instead of checked at once.
    QSignalSpy warned(&worker, &SessionWorker::operationWarning);
    edits.warnings().warnUserAsked(QStringLiteral("Failed."),
                                   std::make_exception_ptr(std::runtime_error("The disk is full.")));
    spinUntil([&] { return warned.count() == 1; });
    // The signal's first argument is the message text passed to warnUserAsked.
    EXPECT_EQ(warned.at(0).at(0).toString(), QStringLiteral("Failed."));

    // addShot returns a shared_future; once it is ready, exactly one shot row must exist.
    const std::shared_future<void> added = edits.shotlist().addShot();
    spinUntil([&] { return added.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(worker.dbQueue().read([](Database& db) { return Keelstone::Shot::all().fetchAll(db).size(); }),
              1u);
}

// A view may keep the doors its edits hand out: once the worker has gone (a sheet closing
// late), each operation does nothing and is over at once, and no door reaches the room
// that went with it.
TEST(DocumentEditsActions, KeptDoNothingOnceTheWorkerHasGone) {
    auto worker = std::make_unique<SessionWorker>(false);
    const DocumentEdits edits = worker->edits();
    // Every door is taken before the reset, so each was handed out while the worker still lived.
    auto&& shotlist = edits.shotlist();
    auto&& indexing = edits.indexing();
    auto&& reports = edits.reports();
    auto&& folderExport = edits.folderExport();
    auto&& shotFolders = edits.shotFolders();
    auto&& captureFiles = edits.captureFiles();
    auto&& shotLocations = edits.shotLocations();
    auto&& window = edits.window();
    auto&& warnings = edits.warnings();
    worker.reset();

    const Keelstone::Shot shot;
    // Each entry starts one operation that returns a future; the last entry asks the edits for a
    // fresh door after the worker is gone.
    const std::pair<const char*, std::function<std::shared_future<void>()>> started[] = {
        {"importShots", [&] { return shotlist.importShots(QUrl::fromLocalFile(QStringLiteral("/a"))); }},
        {"addShot", [&] { return shotlist.addShot(); }},
        {"deleteShot", [&] { return shotlist.deleteShot(1); }},
        {"deleteShots", [&] { return shotlist.deleteShots({1}); }},
        {"setNestingMode", [&] { return shotlist.setNestingMode(Keelstone::NestingMode::setList); }},
        {"toggleDroppedStatus", [&] { return shotlist.toggleDroppedStatus({shot}, true); }},
        {"resetNicknames", [&] { return shotlist.resetNicknames({shot}); }},
        {"updateSetList", [&] { return shotlist.updateSetList(1, QStringLiteral("Set")); }},
        {"indexCaptureFolder", [&] { return indexing.indexCaptureFolder(); }},
        {"indexOutputFolder", [&] { return indexing.indexOutputFolder(); }},
        {"scanMetadata", [&] { return indexing.scanMetadata(); }},
        {"scanSelectedMetadata", [&] { return indexing.scanSelectedMetadata({shot}); }},
        {"scanCaptureFileMetadata", [&] { return indexing.scanCaptureFileMetadata({}); }},
        {"reassignCaptureFiles", [&] { return indexing.reassignCaptureFiles(false, true); }},
        {"deleteAllShots", [&] { return indexing.deleteAllShots(); }},
        {"submitLogs", [&] { return indexing.submitLogs(); }},
        {"prepareShotlistReport", [&] { return reports.prepareShotlistReport(); }},
        {"prepareCaptureFileReport", [&] { return reports.prepareCaptureFileReport(); }},
        {"exportCaptureFolders", [&] { return folderExport.exportCaptureFolders(); }},
        {"listShotFolders", [&] { return shotFolders.listShotFolders(QUrl(), std::nullopt, nullptr, {}); }},
        {"revealCaptureFilesInFinder", [&] { return captureFiles.revealCaptureFilesInFinder({1}); }},
        {"openFilesInCaptureOne", [&] { return captureFiles.openFilesInCaptureOne({1}, nullptr, {}); }},
        {"rebuildShotLocationCache", [&] { return shotLocations.rebuildShotLocationCache({}); }},
        {"a door asked for anew", [&] { return edits.indexing().indexCaptureFolder(); }},
    };
    for (const auto& [name, start] : started) {
        SCOPED_TRACE(name);
        std::shared_future<void> operation;
        ASSERT_NO_THROW(operation = start());
        // A wait of zero seconds means the future has to be ready already; the test never waits
        // for an operation to finish.
        EXPECT_EQ(operation.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    }
    // These calls return nothing, so the only requirement on them is that none throws.
    EXPECT_NO_THROW({
        shotFolders.openInFinder(shot);
        shotFolders.openInCaptureOne(shot);
        shotFolders.setCaptureFolder(shot);
        shotFolders.addFavorite(shot);
        shotFolders.removeFavorite(shot);
        indexing.setForceOutputGeneration(true);
        window.setNavigation(ContentViewSelection::shot(1));
        window.raise(WindowRequest::presentWizard);
        warnings.warnUserAsked(QStringLiteral("Failed."), {});
    });
}

// A view follows the worker through the status its edits carry; the status is no part of
// the worker, so a view that outlives it (a sheet closing late) still reads it safely.
TEST(DocumentEditsStatus, OutlivesTheWorkerAndReadsAsADocumentShowingNothing) {
    auto worker = std::make_unique<SessionWorker>(false);
    // The database URL sets the base URL read below: /Shoots/Day.shotlist gives the folder
    // /Shoots.
    worker->setDatabaseURL(QUrl::fromLocalFile(QStringLiteral("/Shoots/Day.shotlist")));
    worker->window().setNavigation(ContentViewSelection::shot(7));
    const DocumentEdits edits = worker->edits();
    const SessionStatus* status = edits.status();
    ASSERT_NE(status, nullptr);
    // A null parent shows the status is not owned by the worker's QObject tree, so resetting the
    // worker does not delete it.
    EXPECT_EQ(status->parent(), nullptr);
    EXPECT_EQ(status->navigation().shotID, 7);
    EXPECT_EQ(status->baseURL(), QUrl::fromLocalFile(QStringLiteral("/Shoots")));
    worker.reset();
    // The same pointer survives the reset; after it the status reads as an empty document:
    // overview navigation, no URL, no pending events, not catching up.
    EXPECT_EQ(edits.status(), status);
    EXPECT_EQ(status->navigation().kind, ContentViewSelection::Kind::overview);
    EXPECT_EQ(status->databaseURL(), std::nullopt);
    EXPECT_EQ(status->pendingLiveEvents(), 0);
    EXPECT_FALSE(status->catchingUp());
}

TEST_F(DocumentEditsTest, ShotsReadsTheAskedIdsOnly) {
    const std::int64_t hero = addShot(m_worker, QStringLiteral("Hero"));
    addShot(m_worker, QStringLiteral("Detail"));
    const std::int64_t back = addShot(m_worker, QStringLiteral("Back"));

    // back + 100 names no row, so two of the three ids match; the unknown id is dropped, not
    // reported as a failure.
    const auto shots = m_edits.shots({hero, back, back + 100});
    ASSERT_FALSE(shots.failed());
    QStringList names;
    for (const auto& shot : *shots.value) {
        names << shot.name;
    }
    // No row order is assumed for the result, so the names are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Back"), QStringLiteral("Hero")}));

    // An empty id list succeeds with an empty vector instead of failing.
    const auto none = m_edits.shots({});
    ASSERT_FALSE(none.failed());
    EXPECT_TRUE(none.value->empty());
}

// The text edit is a keyed write of one column: the named column of the keyed row, read
// again inside the write; the view hands it no transaction body.
TEST_F(DocumentEditsTest, ATextCommitWritesTheNamedColumnOfTheKeyedRowOnly) {
    const std::int64_t hero = addShot(m_worker, QStringLiteral("Hero"));
    const std::int64_t detail = addShot(m_worker, QStringLiteral("Detail"));
    const auto key = [](std::int64_t id) { return Platform::Sql::DatabaseValue(id); };

    // The set list "/Day 1/" is stored as "Day 1", with its surrounding slashes trimmed, and is
    // read back as the committed text.
    const auto setList = m_edits.commitText(EditedText::shotSetList, key(hero), QStringLiteral("/Day 1/"));
    ASSERT_FALSE(setList.failed());
    EXPECT_EQ((*setList.value)->text, QStringLiteral("Day 1"));
    const auto names = m_edits.shots({hero});
    // Writing the set list leaves the name column of the same row untouched.
    EXPECT_EQ(names.value->front().name, QStringLiteral("Hero"));

    // A key with no row is a success carrying an empty optional, not a failure.
    const auto gone = m_edits.commitText(EditedText::shotName, key(detail + 100), QStringLiteral("Wide"));
    ASSERT_FALSE(gone.failed());
    EXPECT_FALSE(gone.value->has_value());

    // A name another shot has: the write fails whole, its SQLite code read where it was caught.
    const auto taken = m_edits.commitText(EditedText::shotName, key(detail), QStringLiteral("Hero"));
    ASSERT_TRUE(taken.failed());
    // 2067 is the extended code SQLite gives for a UNIQUE constraint, and it is not classed as a
    // storage failure.
    EXPECT_EQ(taken.outcome.databaseCode, 2067); // SQLITE_CONSTRAINT_UNIQUE
    EXPECT_FALSE(taken.outcome.storageFailure);
    // The failed rename rolled back, so Detail keeps its name.
    EXPECT_EQ(m_edits.shots({detail}).value->front().name, QStringLiteral("Detail"));
}

TEST_F(DocumentEditsTest, AFailedWriteRollsBackAndKeepsWhatTheDatabaseErrorSays) {
    // The document may not grow: a name that needs new pages fails as on a full disk.
    m_worker.dbQueue().writeWithoutTransaction([](Database& db) {
        const std::int64_t pages =
            db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA page_count")).value_or(0);
        db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    });
    const std::int64_t hero = addShot(m_worker, QStringLiteral("Hero"));
    // "Hero " repeated 4000 times is 20000 characters, too large for the room left in the capped
    // pages, so the update fails as on a full disk.
    const auto full = m_edits.commitText(EditedText::shotName, Platform::Sql::DatabaseValue(hero),
                                         QStringLiteral("Hero ").repeated(4000));
    ASSERT_TRUE(full.failed());
    EXPECT_TRUE(full.outcome.storageFailure);
    // Masking with 0xff takes the primary code out of SQLite's extended code; 13 is SQLITE_FULL.
    EXPECT_EQ(full.outcome.databaseCode & 0xff, 13); // SQLITE_FULL
    // A full disk is a storage failure and carries a recovery suggestion for the user.
    EXPECT_EQ(full.outcome.recoverySuggestion, QStringLiteral("Make space on that disk, then try again."));
    EXPECT_EQ(m_edits.shots({hero}).value->front().name, QStringLiteral("Hero"));

    // The closure edits the settings and then throws, so the change must be rolled back and never
    // stored.
    const EditOutcome settings = m_edits.changeSettings([](DocumentSettings& stored) {
        stored.testFolderName = QStringLiteral("Lost");
        throw std::runtime_error("refused");
    });
    EXPECT_TRUE(settings.failed());
    const auto stored =
        m_worker.dbQueue().read([](Database& db) { return DocumentSettings::fetchOrDefault(db); });
    EXPECT_NE(stored.testFolderName, std::optional<QString>(QStringLiteral("Lost")));
}

TEST_F(DocumentEditsTest, PatternsAddedDuplicatedAndDeletedLaterThroughTheDoor) {
    const auto added = m_edits.addPattern();
    ASSERT_FALSE(added.failed());
    // Duplicating by the new pattern's id yields a pattern with a different id.
    const auto copy = m_edits.duplicatePattern(*added.value->id);
    ASSERT_FALSE(copy.failed());
    EXPECT_NE(copy.value->id, added.value->id);

    std::optional<EditOutcome> deleted;
    // The delete result comes back through a callback on the main thread, so it is awaited with
    // spinUntil.
    m_edits.deletePattern(*copy.value->id, [&](EditOutcome outcome) { deleted = outcome; });
    spinUntil([&] { return deleted.has_value(); });
    EXPECT_FALSE(deleted->failed());

    std::optional<EditResult<std::vector<MatchingPattern>>> patterns;
    // The output patterns are listed after the delete: the added pattern must remain and its copy
    // must be gone.
    m_edits.outputPatternsInRowOrder(
        [&](EditResult<std::vector<MatchingPattern>> result) { patterns = result; });
    spinUntil([&] { return patterns.has_value(); });
    ASSERT_FALSE(patterns->failed());
    std::vector<std::optional<std::int64_t>> ids;
    for (const auto& pattern : *patterns->value) {
        ids.push_back(pattern.id);
    }
    EXPECT_NE(std::find(ids.begin(), ids.end(), added.value->id), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), copy.value->id), ids.end());
}

// Saving the capture pattern as a preset reads it; in a document that has none the read
// cannot store the default one, and fails, storing nothing.
TEST_F(DocumentEditsTest, ADocumentWithoutCapturePatternFailsTheReadAndStoresNothing) {
    // Every capture pattern is removed, leaving a document with none.
    m_worker.dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 0")); });
    // Unlike a shot location rebuild, this read does not insert the default capture pattern; it
    // fails and leaves the value empty.
    const EditResult<MatchingPattern> read = m_edits.capturePattern();
    EXPECT_TRUE(read.outcome.failed());
    EXPECT_FALSE(read.value);
    // The capture pattern count stays at zero, so the failed read wrote nothing.
    EXPECT_EQ(m_worker.dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(
            QStringLiteral("SELECT count(*) FROM matchingPattern WHERE isOutput = 0"));
    }),
              0);
}

// A shot's context menu reads the selected shots as it opens: the window does not wait
// behind a long write (a shot-folder rebuild on a slow share), it reads the last commit.
TEST_F(DocumentEditsTest, ReadsForAMenuDoNotWaitBehindAWrite) {
    const std::int64_t id = addShot(m_worker, QStringLiteral("Hero"));
    std::promise<void> holding;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The held write renames every shot and blocks inside its transaction until released, keeping
    // its change uncommitted.
    m_worker.dbQueue().asyncWrite<void>(
        [&holding, released](Database& db) {
            db.execute(QStringLiteral("UPDATE shotlist SET name = 'Renamed'"));
            holding.set_value();
            released.wait();
        },
        {});
    // Waiting here ensures the write has started and holds the queue before the read is issued.
    holding.get_future().wait();
    // The read runs on another thread, so a read that waits behind the write shows up as a timeout
    // instead of a hang on the test thread.
    auto read = std::async(std::launch::async, [&] { return m_edits.shots({id}); });
    const bool readWhileWriting = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The write is released before any assertion, so it finishes even if the read timed out.
    release.set_value();
    EXPECT_TRUE(readWhileWriting);
    const EditResult<std::vector<Keelstone::Shot>> shots = read.get();
    ASSERT_TRUE(shots.value);
    ASSERT_EQ(shots.value->size(), 1U);
    // The read sees "Hero", the last committed name, not the held write's uncommitted "Renamed".
    EXPECT_EQ(shots.value->front().name, QStringLiteral("Hero"));
}

} // namespace
