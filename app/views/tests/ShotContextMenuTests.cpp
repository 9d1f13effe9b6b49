/*
 * Exercises the shot context menu against a live test document. Each menu is built from one shot,
 * or from a list of ids plus an optional clicked id, and it reads the rows it needs through the
 * document's worker. Its actions, found by object name, write to the database asynchronously, so
 * every trigger is followed by a waitUntil poll of the stored state. The last test compares the
 * Info-level log lines that the Capture One items write with the text expected for them.
 */
#include "app/data/tests/Printers.h"
#include "app/views/menus/ShotContextMenu.h"
#include "app/views/tests/ViewTestDocument.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Record.h"
#include "platform/testing/TestEnvironment.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QAction>
#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using Keelstone::Shot;
using ViewTesting::TestDocument;

// Finds an action by its object name. A missing action records a test failure that names it, but
// the pointer is still returned to the caller.
QAction* item(const QMenu& menu, const char* name) {
    auto* action = menu.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

class ShotMenu : public ::testing::Test {
protected:
    // Reads the row back through the worker's read queue, so each call sees what earlier triggered
    // actions have committed by then. The row must exist, because the fetched result is
    // dereferenced.
    Shot shot(std::int64_t id) {
        return *doc.worker().dbQueue().read([&](Platform::Sql::Database& db) {
            return Shot::all().filter(QStringLiteral("id = ?"), {id}).fetchOne(db);
        });
    }

    TestDocument doc;
};

TEST_F(ShotMenu, TitlesAgreeWithTheSelectionAndDropAndRestoreToggleTheFlag) {
    // The third argument is the stored status. Only a and b get nicknames, which is why the
    // single-shot menu on `completed` has nothing to reset.
    const std::int64_t completed = doc.addShot(QStringLiteral("Completed"), {}, 1028);
    const std::int64_t a = doc.addShot(QStringLiteral("A"), {}, 1, QStringLiteral("Nick A"));
    const std::int64_t b = doc.addShot(QStringLiteral("B"), {}, 0, QStringLiteral("Nick B"));

    ShotContextMenu single(shot(completed), doc.context());
    // A status carrying 1024 gets the Restore title; the count names one shot.
    EXPECT_EQ(item(single, "toggleDropped")->text(), QStringLiteral("Restore 1 Shot"));
    EXPECT_EQ(item(single, "resetNicknames")->text(), QStringLiteral("Reset 1 Nickname"));
    EXPECT_FALSE(item(single, "resetNicknames")->isEnabled());
    item(single, "toggleDropped")->trigger();
    // Restore clears 1024 from the status, so 1028 becomes 4. The write is asynchronous, so the
    // test polls for it.
    ASSERT_TRUE(::Testing::waitUntil([&] { return doc.status(completed) == 4; }));

    // A fresh menu reads the shot as restored, so its title now offers Drop.
    ShotContextMenu dropThree(shot(completed), doc.context());
    EXPECT_EQ(item(dropThree, "toggleDropped")->text(), QStringLiteral("Drop 1 Shot"));
    item(dropThree, "toggleDropped")->trigger();
    // Drop sets 1024 again: 4 becomes 1028.
    ASSERT_TRUE(::Testing::waitUntil([&] { return doc.status(completed) == 1028; }));

    // Three rows of a table, one of them dropped: Restore for all three.
    ShotContextMenu three({completed, a, b, a}, b, doc.context());
    // The four ids hold `a` twice. The duplicate collapses, so the menu counts three shots.
    EXPECT_EQ(three.selectionCount(), 3);
    EXPECT_EQ(item(three, "toggleDropped")->text(), QStringLiteral("Restore 3 Shots"));
    // The count is the size of the selection, not the number of shots with nicknames: `completed`
    // has none, yet the title says 3.
    EXPECT_EQ(item(three, "resetNicknames")->text(), QStringLiteral("Reset 3 Nicknames"));
    EXPECT_TRUE(item(three, "resetNicknames")->isEnabled());
    item(three, "toggleDropped")->trigger();
    ASSERT_TRUE(::Testing::waitUntil([&] { return doc.status(completed) == 4; }));
    // Restore leaves a shot without the flag as it was: a keeps status 1.
    EXPECT_EQ(doc.status(a), 1);
    // No clicked row. Neither a nor b is dropped now, so the title offers Drop.
    ShotContextMenu none({a, b}, std::nullopt, doc.context());
    EXPECT_EQ(item(none, "toggleDropped")->text(), QStringLiteral("Drop 2 Shots"));
    EXPECT_EQ(item(none, "resetNicknames")->text(), QStringLiteral("Reset 2 Nicknames"));
    item(none, "resetNicknames")->trigger();
    ASSERT_TRUE(::Testing::waitUntil([&] { return !shot(a).nickname && !shot(b).nickname; }));
    item(none, "toggleDropped")->trigger();
    // Drop adds 1024 to each status: 1 becomes 1025 and 0 becomes 1024.
    ASSERT_TRUE(::Testing::waitUntil([&] { return doc.status(a) == 1025 && doc.status(b) == 1024; }));
}

TEST_F(ShotMenu, SingleShotItemsActOnTheClickedRowAndRemoveTakesEverySelectedRow) {
    // The four shots are added in order, so ids[0]..ids[3] are A..D.
    std::vector<std::int64_t> ids;
    for (const char* name : {"A", "B", "C", "D"}) {
        ids.push_back(doc.addShot(QString::fromLatin1(name)));
    }
    // The clicked id ids[2] is in the selection, so it decides the first shot. C wins over ids[0],
    // which comes earlier in the list.
    ShotContextMenu menu({ids[0], ids[2], ids[3]}, ids[2], doc.context());
    ASSERT_TRUE(menu.firstShot());
    EXPECT_EQ(menu.firstShot()->name, QStringLiteral("C"));
    EXPECT_EQ(menu.selectedShots().size(), 3u);
    // A row not among the selection does not decide; the first selected does.
    ShotContextMenu elsewhere({ids[1], ids[3]}, ids[0], doc.context());
    // ids[0] is not in {B, D}, so the first selected id, B, decides.
    EXPECT_EQ(elsewhere.firstShot()->name, QStringLiteral("B"));

    // Remove acts on all three selected rows, leaving only B in the table.
    item(menu, "removeFromShotlist")->trigger();
    ASSERT_TRUE(::Testing::waitUntil([&] {
        return doc.worker().dbQueue().read(
                   [](Platform::Sql::Database& db) { return Shot::all().fetchAll(db).size(); }) == 1u;
    }));
    EXPECT_EQ(shot(ids[1]).name, QStringLiteral("B"));

    // Ids without rows resolve to nothing: every item that needs a shot is off.
    ShotContextMenu gone({ids[0], std::nullopt}, ids[0], doc.context());
    EXPECT_FALSE(gone.firstShot());
    EXPECT_EQ(item(gone, "toggleDropped")->text(), QStringLiteral("Drop 2 Shots"));
    for (const char* name :
         {"toggleDropped", "removeFromShotlist", "readMetadata", "resetNicknames", "showInFinder"}) {
        EXPECT_FALSE(item(gone, name)->isEnabled()) << name;
    }
}

TEST_F(ShotMenu, FolderItemsFollowTheCachedFolderAndReadMetadataTheCaptureFolder) {
    // These items depend on the shot's cached folder row in shotURL.
    const std::int64_t hero = doc.addShot(QStringLiteral("Hero"));
    const char* folderItems[] = {"showInFinder", "showInCaptureOne", "setAsCaptureFolder", "addToFavorites",
                                 "removeFromFavorites"};
    {
        // The document has no folders set and the shot has no shotURL row. Once loaded, every
        // folder item and Read Metadata stays off.
        ShotContextMenu menu(shot(hero), doc.context());
        ASSERT_TRUE(::Testing::waitUntil([&] { return menu.loaded(); }));
        for (const char* name : folderItems) {
            EXPECT_FALSE(item(menu, name)->isEnabled()) << name;
        }
        EXPECT_FALSE(item(menu, "readMetadata")->isEnabled());
    }
    doc.setFolders(true, false);
    // The cached folder row starts with pathExists 0.
    doc.run(
        QStringLiteral("INSERT INTO shotURL (shotlistID, path, pathExists) VALUES (?, 'file:///x/Hero/', 0)"),
        {hero});
    ShotContextMenu menu(shot(hero), doc.context());
    // Read Metadata turns on as soon as the cached row exists, even while the folder is marked
    // missing. Show in Finder waits for pathExists.
    ASSERT_TRUE(::Testing::waitUntil([&] { return item(menu, "readMetadata")->isEnabled(); }));
    EXPECT_FALSE(item(menu, "showInFinder")->isEnabled());
    doc.run(QStringLiteral("UPDATE shotURL SET pathExists = 1"));
    // The same menu object follows the database change without being rebuilt.
    ASSERT_TRUE(::Testing::waitUntil([&] { return item(menu, "showInFinder")->isEnabled(); }));
    for (const char* name : folderItems) {
        EXPECT_TRUE(item(menu, name)->isEnabled()) << name;
    }
    // The folder deleted on disk, as the watcher records it.
    doc.run(QStringLiteral("UPDATE shotURL SET pathExists = 0"));
    // Clearing pathExists turns the folder items off again on the open menu.
    ASSERT_TRUE(::Testing::waitUntil([&] { return !item(menu, "addToFavorites")->isEnabled(); }));
}

// What a Linux user sees of the Capture One items with TESSERY_LOG=info: the capture
// application never runs, so each writes its lines and nothing else happens. The README
// gives these lines.
TEST_F(ShotMenu, CaptureOneItemsWriteTheLinesTheReadmeGives) {
    const std::int64_t hero = doc.addShot(QStringLiteral("Hero"));
    doc.setFolders(true, false);
    const QString folder = doc.folder(QStringLiteral("Capture/Hero"));
    // The folder is created on disk, and its file URL with a trailing slash is stored with
    // pathExists 1.
    ASSERT_TRUE(QDir().mkpath(folder));
    doc.run(QStringLiteral("INSERT INTO shotURL (shotlistID, path, pathExists) VALUES (?, ?, 1)"),
            {hero, QUrl::fromLocalFile(folder + QLatin1Char('/')).toString()});
    // The path itself shows as <private> in the captured message text.
    const QString lookup = QStringLiteral("<Notice> [Tessery:OutputGenerator] Returning cached path for "
                                          "shot %1: <private>")
                               .arg(hero);
    const QString settings = QStringLiteral(
        "<Info> [Keelstone:DocumentSettings] Resolving bookmarks for session folders relative to "
        "<private>");
    // Each case lists, in order, every line at Info or above that one item writes, counting from
    // the menu's construction.
    const struct {
        const char* item;
        QStringList lines;
    } cases[] = {
        {"showInCaptureOne",
         {settings, lookup, settings,
          QStringLiteral("<Info> [Tessery:SessionWorker] Opening folder 'Hero' in Capture One")}},
        {"setAsCaptureFolder", {settings, lookup, settings}},
        {"addToFavorites",
         {settings, lookup, settings,
          QStringLiteral("<Info> [Tessery:SessionWorker] Adding folder 'Hero' to Capture One favorites")}},
        {"removeFromFavorites",
         {settings, lookup, settings,
          QStringLiteral(
              "<Info> [Tessery:SessionWorker] Removing folder 'Hero' from Capture One favorites")}},
    };
    // The naming tokens register once, as the application starts.
    Keelstone::sessionTokenManager();
    for (const auto& example : cases) {
        SCOPED_TRACE(example.item);
        // A new capture for each case, so each comparison starts from an empty log.
        Platform::LogCapture log;
        // Opening the menu reads the document's settings; choosing the item, the rest.
        ShotContextMenu menu(shot(hero), doc.context());
        // The item is triggered only once the menu has loaded and enabled it; otherwise the
        // trigger could find it still off.
        ASSERT_TRUE(
            ::Testing::waitUntil([&] { return menu.loaded() && item(menu, example.item)->isEnabled(); }));
        item(menu, example.item)->trigger();
        QStringList shown;
        for (const Platform::LogEntry& entry : log.entries()) {
            // Lines below Info are dropped. The rest are formatted the way the expected strings
            // are written.
            if (entry.level >= Platform::LogLevel::Info) {
                shown << QStringLiteral("<%1> [%2:%3] %4")
                             .arg(Platform::logLevelName(entry.level), entry.subsystem, entry.category,
                                  entry.message);
            }
        }
        // On a mismatch the lines actually written are printed, one per line.
        EXPECT_EQ(shown, example.lines) << shown.join(u'\n').toStdString();
    }
}

} // namespace
