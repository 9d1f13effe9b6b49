/*
 * Tests a SessionWorker's shot-list actions against its own database. These cover toggling the
 * dropped flag, clearing nicknames, storing set lists, and deleting shots along with the selection
 * that follows. They also cover storing the sidebar nesting mode and reading metadata for chosen
 * shots only. The fixture seeds rows directly through the worker's database queue and reads them
 * back the same way, so each assertion checks stored rows rather than anything the action
 * returned. Each action's result goes through finish before the rows are read back.
 */
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/log/LogCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using DocumentTesting::finish;
using Keelstone::Shot;
using Platform::Sql::Database;

// Fixture holding one SessionWorker, built with false; every helper goes through its database
// queue, and gtest makes a new fixture, and so a new worker, for each test.
class ShotActions : public ::testing::Test {
protected:
    // Inserts one shot row in a single write and returns its row id. An absent nickname or set
    // list is bound as an empty optional.
    std::int64_t addShot(const QString& name, std::int64_t status,
                         const std::optional<QString>& nickname = {},
                         const std::optional<QString>& setList = {}) {
        return m_worker.dbQueue().write([&](Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO shotlist (name, nickname, setList, status) VALUES (?, ?, ?, ?)"),
                {name, nickname, setList, status});
            return db.lastInsertedRowID();
        });
    }

    // Reads the current row for id and dereferences the result unchecked, so the id must still
    // exist when this is called.
    Shot shot(std::int64_t id) {
        return *m_worker.dbQueue().read(
            [&](Database& db) { return Shot::all().filter(QStringLiteral("id = ?"), {id}).fetchOne(db); });
    }

    // All shots ordered by id, so a test can index them in the order they were inserted.
    std::vector<Shot> shots() {
        return m_worker.dbQueue().read(
            [](Database& db) { return Shot::all().order(QStringLiteral("id")).fetchAll(db); });
    }

    SessionWorker m_worker{false};
};

TEST_F(ShotActions, DropAndRestoreToggleOnlyTheDroppedFlag) {
    struct Case {
        std::int64_t status;
        bool drop;
        std::int64_t expected;
    };
    // Each case is a starting status, drop or restore, and the status expected after. Dropping 4
    // gives 4 + 1024 = 1028, and restoring 1028 gives 4 back. 1025 already carries 1024, so
    // dropping leaves it. 2 restored stays 2, and 1026 restored loses only 1024 to give 2.
    const Case cases[] = {
        {4, true, 1028},    {1028, false, 4}, {0, true, 1024},  {1024, false, 0},
        {1025, true, 1025}, {2, false, 2},    {1026, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << (c.drop ? " drop" : " restore"));
        // Status and drop flag go into the name, so each case's shot has a name of its own.
        const std::int64_t id = addShot(QStringLiteral("Shot %1 %2").arg(c.status).arg(c.drop), c.status);
        finish(m_worker.shotlist().toggleDroppedStatus({shot(id)}, c.drop));
        EXPECT_EQ(shot(id).status.rawValue, c.expected);
    }
}

// The menu holds the shot values it was built with; whatever happened to the rows
// since then is kept apart from the flag or the nickname.
TEST_F(ShotActions, ShotActionsChangeOnlyTheirColumnOfShotsThatStillExist) {
    const std::int64_t kept = addShot(QStringLiteral("Kept"), 4, QStringLiteral("K"), QStringLiteral("A"));
    const std::int64_t gone = addShot(QStringLiteral("Gone"), 1, QStringLiteral("G"));
    const std::int64_t other = addShot(QStringLiteral("Other"), 2, QStringLiteral("O"));
    // The menu's copies are taken before the rows change: here kept still reads name Kept and
    // status 4, and gone still exists.
    const std::vector<Shot> menuShots{shot(kept), shot(gone)};
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET name = 'Renamed', status = 2 WHERE id = ?"), {kept});
        db.execute(QStringLiteral("DELETE FROM shotlist WHERE id = ?"), {gone});
    });

    // Dropping works from the row's current status, not the menu's copy. kept now holds 2, so it
    // becomes 2 + 1024 = 1026, not 4 + 1024, and its new name survives. The deleted shot is not
    // brought back, since only two rows remain.
    finish(m_worker.shotlist().toggleDroppedStatus(menuShots, true));
    finish(m_worker.shotlist().resetNicknames(menuShots));
    const std::vector<Shot> after = shots();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, QStringLiteral("Renamed"));
    EXPECT_EQ(after[0].status.rawValue, 1026);
    // Only the nickname is cleared; the set list A written at insert time stays.
    EXPECT_EQ(after[0].nickname, std::nullopt);
    EXPECT_EQ(after[0].setList, QStringLiteral("A"));
    // The shot that was never in the menu keeps its nickname and status.
    EXPECT_EQ(after[1].id, other);
    EXPECT_EQ(after[1].nickname, QStringLiteral("O"));
    EXPECT_EQ(after[1].status.rawValue, 2);

    // Restoring takes 1024 off 1026, giving 2, the status the UPDATE wrote, and still adds no row
    // for the deleted shot.
    finish(m_worker.shotlist().toggleDroppedStatus(menuShots, false));
    EXPECT_EQ(shot(kept).status.rawValue, 2);
    EXPECT_EQ(shots().size(), 2u);
}

TEST_F(ShotActions, ASetListDropStoresTheTrimmedPathOfAnExistingShot) {
    const std::int64_t id = addShot(QStringLiteral("Hero"), 0, {}, QStringLiteral("Old"));
    // Each pair is a given set list and what should be stored. A leading or trailing slash is
    // dropped, an absent value stores none, and a plain name is kept as given. All cases run on
    // one shot in turn, so each write replaces the one before.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral("/Portraits/Close-ups"), QStringLiteral("Portraits/Close-ups")},
        {QStringLiteral("Portraits/"), QStringLiteral("Portraits")},
        {std::nullopt, std::nullopt},
        {QStringLiteral("Loose"), QStringLiteral("Loose")},
    };
    for (const auto& [given, stored] : cases) {
        SCOPED_TRACE(given.value_or(QStringLiteral("<none>")).toStdString());
        finish(m_worker.shotlist().updateSetList(id, given));
        EXPECT_EQ(shot(id).setList, stored);
    }
    // An id no row has: the update must not insert a row for it, so the count stays at one.
    finish(m_worker.shotlist().updateSetList(id + 100, QStringLiteral("Nowhere")));
    EXPECT_EQ(shots().size(), 1u);
}

TEST_F(ShotActions, DeletingSeveralShotsRemovesExactlyThoseAndMovesTheSelectionOffThem) {
    std::vector<std::int64_t> ids;
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        ids.push_back(addShot(QString::fromLatin1(name), 0));
    }
    // C is selected, then B and C are deleted together, leaving A, D and E.
    m_worker.window().setNavigation(ContentViewSelection::shot(ids[2]));
    finish(m_worker.shotlist().deleteShots({ids[1], ids[2]}));
    QStringList names;
    for (const Shot& remaining : shots()) {
        names << remaining.name;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("E")}));
    // The selection moves to A, the nearest remaining shot before the deleted ones.
    EXPECT_EQ(m_worker.window().navigation(), ContentViewSelection::shot(ids[0]));

    // The first shots go: the selection takes the next one that stays.
    finish(m_worker.shotlist().deleteShots({ids[0]}));
    // With A gone nothing remains before it, so the selection falls to D, the next remaining shot.
    EXPECT_EQ(m_worker.window().navigation(), ContentViewSelection::shot(ids[3]));
    finish(m_worker.shotlist().deleteShots({ids[3], ids[4]}));
    EXPECT_TRUE(shots().empty());
    // Once no shots are left, the selection goes to the overview section.
    EXPECT_EQ(m_worker.window().navigation(),
              ContentViewSelection::section(ContentViewSelection::Kind::overview));
}

// A new document has no settings row until its seeding writes one: the choice makes it.
TEST_F(ShotActions, NestingModeIsStoredInTheSettingsRow) {
    // Each mode is written in turn and read back from the settings row with id 1; the loop ends
    // having written none.
    for (const auto mode :
         {Keelstone::NestingMode::status, Keelstone::NestingMode::setList, Keelstone::NestingMode::none}) {
        finish(m_worker.shotlist().setNestingMode(mode));
        const std::optional<std::int64_t> stored = m_worker.dbQueue().read([](Database& db) {
            return db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT sidebarNestingMode FROM documentSettings WHERE id = 1"));
        });
        EXPECT_EQ(stored, Keelstone::rawValue(mode));
    }

    // A refused write is logged under the application's bundle identifier and keeps
    // the stored grouping.
    m_worker.dbQueue().write([](Database& db) {
        // A temporary trigger aborts every update of documentSettings, so the next setNestingMode
        // fails inside the database.
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON documentSettings "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    });
    Platform::LogCapture log(QStringLiteral("photo.vantmere.Tessery"));
    finish(m_worker.shotlist().setNestingMode(Keelstone::NestingMode::status));
    std::vector<Platform::LogEntry> entries = log.entries();
    // Only entries in the ViewMenu category count. Exactly one must be the failure, with the
    // database error following the fixed prefix.
    std::erase_if(entries, [](const Platform::LogEntry& entry) { return entry.category != "ViewMenu"; });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].message.startsWith(QStringLiteral("Failed to set sidebar nesting mode: ")))
        << entries[0].message.toStdString();
    // The stored value is still none, the last mode the loop wrote, so the refused call left the
    // row as it was.
    EXPECT_EQ(m_worker.dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT sidebarNestingMode FROM documentSettings"));
    }),
              Keelstone::rawValue(Keelstone::NestingMode::none));
}

// Two shot folders of RAW files whose Capture One settings give colour tag 4; the
// document reads no metadata while indexing.
TEST(SelectedMetadata, OnlyTheSelectedShotsFilesAreRead) {
    // The temporary directory holds the whole capture tree and is removed when the test ends.
    QTemporaryDir root;
    const auto capture = [&](const QString& relative) {
        return root.filePath(QStringLiteral("Capture/") + relative);
    };
    for (const char* raw : {"Hero/Hero_0001.IIQ", "Detail/Detail_0001.IIQ"}) {
        const QString path = capture(QLatin1String(raw));
        // A settings subfolder sits beside each raw file, holding a sidecar named after the raw
        // file with .cos appended. Its Color_Tag_Index of 4 is what the scan should pick up.
        const QString settings = QFileInfo(path).absolutePath() + QStringLiteral("/CaptureOne/Settings153");
        ASSERT_TRUE(QDir().mkpath(settings));
        DocumentTesting::writeFile(path, "raw");
        DocumentTesting::writeFile(
            settings + QLatin1Char('/') + QFileInfo(path).fileName() + QStringLiteral(".cos"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMG K=\"IMG\"><VAR K=\"Variant\">"
            "<AL K=\"Adjustments\"><E K=\"Color_Tag_Index\" V=\"4\"/></AL></VAR></IMG>\n");
    }
    SessionWorker worker(false);
    // The document URL is set first, so baseURL has a value when setFolder stores the capture
    // folder relative to it.
    worker.setDatabaseURL(QUrl::fromLocalFile(root.filePath(QStringLiteral("Shoot.shotlist"))));
    using Settings = Keelstone::DocumentSettings;
    Settings::setFolder(&Settings::captureFolder, QUrl::fromLocalFile(capture({})), worker.baseURL(),
                        worker.dbQueue());
    worker.dbQueue().write([](Database& db) {
        // With automatic metadata import off, indexing records the files without their tags. Both
        // rows start at colour tag 0, as the Detail entry later confirms.
        db.execute(QStringLiteral("UPDATE documentSettings SET autoMetadataImport = 0"));
        Keelstone::MatchingPattern::capturePattern(db);
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Hero', 0), ('Detail', 0)"));
    });
    finish(worker.indexing().indexCaptureFolder());
    // Maps each capture file's relative path to its stored colour tag, read afresh on every call.
    const auto tags = [&] {
        return worker.dbQueue().read([](Database& db) {
            std::map<QString, std::int64_t> rows;
            for (const auto& row : db.fetchAll(QStringLiteral("SELECT path, colorTag FROM captureFile"))) {
                rows[row.get<QString>(0)] = row.get<std::int64_t>(1);
            }
            return rows;
        });
    };
    // Indexing stored exactly two capture files, so the two sidecars beside the raw files did not
    // become rows.
    ASSERT_EQ(tags().size(), 2u);
    const Shot hero = *worker.dbQueue().read(
        [](Database& db) { return Shot::all().filter(QStringLiteral("name = 'Hero'")).fetchOne(db); });

    Platform::LogCapture log(QStringLiteral("Tessery"));
    // The spy counts workingChanged; two signals mean the working state was raised and then
    // lowered around the scan.
    QSignalSpy working(&worker.window(), &WindowState::workingChanged);
    finish(worker.indexing().scanSelectedMetadata({hero}));
    EXPECT_EQ(working.count(), 2);
    EXPECT_FALSE(worker.window().working());
    // Only Hero's file took its tag of 4. Detail's file has the same sidecar but keeps 0, because
    // its shot was not passed to the scan.
    EXPECT_EQ(tags(), (std::map<QString, std::int64_t>{{QStringLiteral("Hero/Hero_0001.IIQ"), 4},
                                                       {QStringLiteral("Detail/Detail_0001.IIQ"), 0}}));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Scanning metadata for capture files.")));

    // Without a capture folder the read fails, is logged, and the progress sheet goes.
    worker.dbQueue().write([](Database& db) {
        // Clearing the stored bookmark leaves the document with no capture folder to resolve.
        db.execute(QStringLiteral("UPDATE documentSettings SET captureFolderBookmark = NULL"));
    });
    finish(worker.indexing().scanSelectedMetadata({hero}));
    EXPECT_FALSE(worker.window().working());
    // The error is logged once, and working is back to false after the failure.
    EXPECT_EQ(log.messages().filter(QStringLiteral("Error scanning metadata: ")).size(), 1);
}

} // namespace
