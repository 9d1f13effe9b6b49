#include "app/document/DocumentEdits.h"
#include "app/document/SessionStatus.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/Record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using Keelstone::DocumentSettings;
using Keelstone::MatchingPattern;
using Platform::Sql::Database;

// Spins the main thread until `done` holds; fails the test after ten seconds.
template <typename Done>
void spinUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(done());
}

std::int64_t addShot(SessionWorker& worker, const QString& name) {
    return worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"), {name});
        return db.lastInsertedRowID();
    });
}

class DocumentEditsTest : public ::testing::Test {
protected:
    SessionWorker m_worker{false};
    DocumentEdits m_edits = m_worker.edits();
};

// The edits a view holds outlive the worker that made them, and with it its database.
TEST(DocumentEditsWithoutDatabase, EveryEditReturnsItsFailureInsteadOfThrowing) {
    auto worker = std::make_unique<SessionWorker>(false);
    const DocumentEdits edits = worker->edits();
    worker.reset();
    const std::pair<const char*, std::function<EditOutcome()>> cases[] = {
        {"commitText",
         [&] {
             return edits
                 .commitText(EditedText::shotName, Platform::Sql::DatabaseValue(std::int64_t(1)),
                             QStringLiteral("x"))
                 .outcome;
         }},
        {"sidebarGroupStates", [&] { return edits.sidebarGroupStates().outcome; }},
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
        EXPECT_NO_THROW(outcome = edit());
        EXPECT_TRUE(outcome.failed());
    }
}

// A view starts the worker's operations through the faces its edits hand out: the worker's
// own rooms while it lives and, once it has gone (a sheet closing late), a stand-in whose
// every operation does nothing and is over at once.
TEST(DocumentEditsActions, AreTheWorkersRoomsAndDoNothingOnceItHasGone) {
    auto worker = std::make_unique<SessionWorker>(false);
    const DocumentEdits edits = worker->edits();
    const std::pair<const char*, std::pair<const void*, const void*>> rooms[] = {
        {"shotlist", {&edits.shotlist(), static_cast<DocumentActions::Shotlist*>(&worker->shotlist())}},
        {"indexing", {&edits.indexing(), static_cast<DocumentActions::Indexing*>(&worker->indexing())}},
        {"reports", {&edits.reports(), static_cast<DocumentActions::Reports*>(&worker->reports())}},
        {"folderExport",
         {&edits.folderExport(), static_cast<DocumentActions::FolderExport*>(&worker->folderExport())}},
        {"shotFolders",
         {&edits.shotFolders(), static_cast<DocumentActions::ShotFolders*>(&worker->shotFolders())}},
        {"captureFiles",
         {&edits.captureFiles(), static_cast<DocumentActions::CaptureFiles*>(&worker->captureFiles())}},
        {"shotLocations",
         {&edits.shotLocations(),
          static_cast<DocumentActions::ShotLocations*>(&worker->monitor().shotLocations())}},
        {"window", {&edits.window(), static_cast<DocumentActions::Window*>(&worker->window())}},
        {"warnings", {&edits.warnings(), static_cast<DocumentActions::Warnings*>(worker.get())}},
    };
    for (const auto& [name, handed] : rooms) {
        SCOPED_TRACE(name);
        EXPECT_EQ(handed.first, handed.second);
    }

    worker.reset();
    const Keelstone::Shot shot;
    const std::pair<const char*, std::function<std::shared_future<void>()>> started[] = {
        {"importShots",
         [&] { return edits.shotlist().importShots(QUrl::fromLocalFile(QStringLiteral("/a"))); }},
        {"addShot", [&] { return edits.shotlist().addShot(); }},
        {"deleteShot", [&] { return edits.shotlist().deleteShot(1); }},
        {"deleteShots", [&] { return edits.shotlist().deleteShots({1}); }},
        {"setNestingMode", [&] { return edits.shotlist().setNestingMode(Keelstone::NestingMode::setList); }},
        {"toggleDroppedStatus", [&] { return edits.shotlist().toggleDroppedStatus({shot}, true); }},
        {"resetNicknames", [&] { return edits.shotlist().resetNicknames({shot}); }},
        {"updateSetList", [&] { return edits.shotlist().updateSetList(1, QStringLiteral("Set")); }},
        {"indexCaptureFolder", [&] { return edits.indexing().indexCaptureFolder(); }},
        {"indexOutputFolder", [&] { return edits.indexing().indexOutputFolder(); }},
        {"scanMetadata", [&] { return edits.indexing().scanMetadata(); }},
        {"scanSelectedMetadata", [&] { return edits.indexing().scanSelectedMetadata({shot}); }},
        {"scanCaptureFileMetadata", [&] { return edits.indexing().scanCaptureFileMetadata({}); }},
        {"reassignCaptureFiles", [&] { return edits.indexing().reassignCaptureFiles(false, true); }},
        {"deleteAllShots", [&] { return edits.indexing().deleteAllShots(); }},
        {"submitLogs", [&] { return edits.indexing().submitLogs(); }},
        {"prepareShotlistReport", [&] { return edits.reports().prepareShotlistReport(); }},
        {"prepareCaptureFileReport", [&] { return edits.reports().prepareCaptureFileReport(); }},
        {"exportCaptureFolders", [&] { return edits.folderExport().exportCaptureFolders(); }},
        {"listShotFolders",
         [&] { return edits.shotFolders().listShotFolders(QUrl(), std::nullopt, nullptr, {}); }},
        {"revealCaptureFilesInFinder", [&] { return edits.captureFiles().revealCaptureFilesInFinder({1}); }},
        {"openFilesInCaptureOne",
         [&] { return edits.captureFiles().openFilesInCaptureOne({1}, nullptr, {}); }},
        {"rebuildShotLocationCache", [&] { return edits.shotLocations().rebuildShotLocationCache({}); }},
    };
    for (const auto& [name, start] : started) {
        SCOPED_TRACE(name);
        std::shared_future<void> operation;
        ASSERT_NO_THROW(operation = start());
        EXPECT_EQ(operation.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    }
    EXPECT_NO_THROW({
        edits.shotFolders().openInFinder(shot);
        edits.shotFolders().openInCaptureOne(shot);
        edits.shotFolders().setCaptureFolder(shot);
        edits.shotFolders().addFavorite(shot);
        edits.shotFolders().removeFavorite(shot);
        edits.indexing().setForceOutputGeneration(true);
        edits.window().setNavigation(ContentViewSelection::shot(1));
        edits.window().raise(WindowRequest::presentWizard);
        edits.warnings().warnUserAsked(QStringLiteral("Failed."), {});
    });
}

// A view follows the worker through the status its edits carry; the status is no part of
// the worker, so a view that outlives it (a sheet closing late) still reads it safely.
TEST(DocumentEditsStatus, OutlivesTheWorkerAndReadsAsADocumentShowingNothing) {
    auto worker = std::make_unique<SessionWorker>(false);
    worker->setDatabaseURL(QUrl::fromLocalFile(QStringLiteral("/Shoots/Day.shotlist")));
    worker->window().setNavigation(ContentViewSelection::shot(7));
    const DocumentEdits edits = worker->edits();
    const SessionStatus* status = edits.status();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->parent(), nullptr);
    EXPECT_EQ(status->navigation().shotID, 7);
    EXPECT_EQ(status->baseURL(), QUrl::fromLocalFile(QStringLiteral("/Shoots")));
    worker.reset();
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

    const auto shots = m_edits.shots({hero, back, back + 100});
    ASSERT_FALSE(shots.failed());
    QStringList names;
    for (const auto& shot : *shots.value) {
        names << shot.name;
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Back"), QStringLiteral("Hero")}));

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

    const auto setList = m_edits.commitText(EditedText::shotSetList, key(hero), QStringLiteral("/Day 1/"));
    ASSERT_FALSE(setList.failed());
    EXPECT_EQ((*setList.value)->text, QStringLiteral("Day 1"));
    const auto names = m_edits.shots({hero});
    EXPECT_EQ(names.value->front().name, QStringLiteral("Hero"));

    const auto gone = m_edits.commitText(EditedText::shotName, key(detail + 100), QStringLiteral("Wide"));
    ASSERT_FALSE(gone.failed());
    EXPECT_FALSE(gone.value->has_value());

    // A name another shot has: the write fails whole, its SQLite code read where it was caught.
    const auto taken = m_edits.commitText(EditedText::shotName, key(detail), QStringLiteral("Hero"));
    ASSERT_TRUE(taken.failed());
    EXPECT_EQ(taken.outcome.databaseCode, 2067); // SQLITE_CONSTRAINT_UNIQUE
    EXPECT_FALSE(taken.outcome.storageFailure);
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
    const auto full = m_edits.commitText(EditedText::shotName, Platform::Sql::DatabaseValue(hero),
                                         QStringLiteral("Hero ").repeated(4000));
    ASSERT_TRUE(full.failed());
    EXPECT_TRUE(full.outcome.storageFailure);
    EXPECT_EQ(full.outcome.databaseCode & 0xff, 13); // SQLITE_FULL
    EXPECT_EQ(full.outcome.recoverySuggestion, QStringLiteral("Make space on that disk, then try again."));
    EXPECT_EQ(m_edits.shots({hero}).value->front().name, QStringLiteral("Hero"));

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
    const auto copy = m_edits.duplicatePattern(*added.value->id);
    ASSERT_FALSE(copy.failed());
    EXPECT_NE(copy.value->id, added.value->id);

    std::optional<EditOutcome> deleted;
    m_edits.deletePattern(*copy.value->id, [&](EditOutcome outcome) { deleted = outcome; });
    spinUntil([&] { return deleted.has_value(); });
    EXPECT_FALSE(deleted->failed());

    std::optional<EditResult<std::vector<MatchingPattern>>> patterns;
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
    m_worker.dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 0")); });
    const EditResult<MatchingPattern> read = m_edits.capturePattern();
    EXPECT_TRUE(read.outcome.failed());
    EXPECT_FALSE(read.value);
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
    m_worker.dbQueue().asyncWrite<void>(
        [&holding, released](Database& db) {
            db.execute(QStringLiteral("UPDATE shotlist SET name = 'Renamed'"));
            holding.set_value();
            released.wait();
        },
        {});
    holding.get_future().wait();
    auto read = std::async(std::launch::async, [&] { return m_edits.shots({id}); });
    const bool readWhileWriting = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(readWhileWriting);
    const EditResult<std::vector<Keelstone::Shot>> shots = read.get();
    ASSERT_TRUE(shots.value);
    ASSERT_EQ(shots.value->size(), 1U);
    EXPECT_EQ(shots.value->front().name, QStringLiteral("Hero"));
}

} // namespace
