/*
 * Tests the shot-folder actions: setting the capture folder, opening a shot folder in Capture One
 * or Finder, and adding or removing it as a Capture One favorite. Each case reads a Shot row
 * through the shot helper, calls the action directly on the main thread with no future to wait on,
 * and checks the handler names the recording script host received, the URLs caught by a reveal
 * override and the captured log lines. A shot folder stored outside the capture folder is refused
 * before anything is sent or revealed, and a worker with no capture folder logs its failures
 * instead.
 */
#include "app/document/FileManagerReveal.h"
#include "app/document/tests/CaptureOneActionTest.h"
#include "app/document/tests/MonitoringFixtures.h"
#include "platform/apple_events/FourCharCode.h"
#include "platform/apple_events/RunningApplications.h"
#include "platform/apple_events/ScriptHost.h"
#include "platform/apple_events/testing/FakeRunningApplications.h"
#include "platform/apple_events/testing/RecordingScriptHost.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using MonitoringTesting::LiveFolder;
using Platform::Sql::Database;

class FolderActionTest : public MonitoringTesting::CaptureOneActionTest {
protected:
    // fetchOne's result is dereferenced unchecked, so the name must be one of the shots the
    // LiveFolder was built with.
    Keelstone::Shot shot(LiveFolder& live, const QString& name) {
        return live.worker().dbQueue().read([&](Database& db) {
            return *Keelstone::Shot::all().filter(QStringLiteral("name = ?"), {name}).fetchOne(db);
        });
    }

    // The worker's own lines, without those of the folder lookup.
    static QStringList workerMessages(const Platform::LogCapture& log) {
        QStringList messages;
        for (const auto& entry : log.entries()) {
            // Only entries whose category is exactly SessionWorker are kept, and only their
            // message text.
            if (entry.category == QStringLiteral("SessionWorker")) {
                messages << entry.message;
            }
        }
        return messages;
    }
};

// With Capture One not running, setting the capture folder logs nothing from the worker, while
// each of the other three actions logs one line; no event is sent either way.
TEST_F(FolderActionTest, NotRunningSetCaptureFolderIsSilentAndShowLogsOnly) {
    LiveFolder live({QStringLiteral("Hero")}, false);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // The actions below run synchronously and are called from the main thread.
    Platform::assertMainThread();
    live.worker().shotFolders().setCaptureFolder(shot(live, QStringLiteral("Hero")));
    EXPECT_TRUE(workerMessages(log).isEmpty());
    live.worker().shotFolders().openInCaptureOne(shot(live, QStringLiteral("Hero")));
    live.worker().shotFolders().addFavorite(shot(live, QStringLiteral("Hero")));
    live.worker().shotFolders().removeFavorite(shot(live, QStringLiteral("Hero")));
    EXPECT_EQ(workerMessages(log),
              (QStringList{QStringLiteral("Opening folder 'Hero' in Capture One"),
                           QStringLiteral("Adding folder 'Hero' to Capture One favorites"),
                           QStringLiteral("Removing folder 'Hero' from Capture One favorites")}));
    EXPECT_TRUE(host->handlers().isEmpty());
}

// A shot name with a non-ASCII letter and a space checks that the path reaches Capture One as
// plain text.
TEST_F(FolderActionTest, RunningCaptureOneGetsTheHandlersInOrderWithPlainPaths) {
    LiveFolder live({QStringLiteral("Fjörd Shot")}, false);
    setRunning(true);
    // Gives setCaptureFolder a string reply, so that call completes normally.
    host->answer(QStringLiteral("setCaptureFolder"),
                 Platform::AppleEventDescriptor::string(QStringLiteral("ok")));
    const Keelstone::Shot fjord = shot(live, QStringLiteral("Fjörd Shot"));
    Platform::assertMainThread();
    live.worker().shotFolders().openInCaptureOne(fjord);
    live.worker().shotFolders().setCaptureFolder(fjord);
    live.worker().shotFolders().addFavorite(fjord);
    live.worker().shotFolders().removeFavorite(fjord);
    // Opening in Capture One sends activateCaptureOne before browseFolder; the other actions send
    // one handler each, in call order.
    EXPECT_EQ(host->handlers(),
              (QStringList{QStringLiteral("activateCaptureOne"), QStringLiteral("browseFolder"),
                           QStringLiteral("setCaptureFolder"), QStringLiteral("addFavorites"),
                           QStringLiteral("removeFavorites")}));
    const QString expected = live.path(QStringLiteral("Fjörd Shot"));
    bool sawPlainPath = false;
    for (const auto& call : host->calls()) {
        if (call.handler == QStringLiteral("setCaptureFolder") && call.event) {
            const auto direct = call.event->paramDescriptorForKeyword(Platform::fourCharCode("----"));
            // Reassigned on each matching call, so the last setCaptureFolder event decides; a
            // "%20" would mean the path went as an encoded URL.
            sawPlainPath = direct && direct->description().contains(expected) &&
                           !direct->description().contains(QStringLiteral("%20"));
        }
    }
    EXPECT_TRUE(sawPlainPath);
}

// The Finder reveal never goes through Capture One, so it behaves the same before and after
// setRunning(true).
TEST_F(FolderActionTest, FinderRevealsTheFolderWhetherOrNotCaptureOneRuns) {
    LiveFolder live({QStringLiteral("Hero")}, false);
    std::vector<QUrl> revealed;
    Tessery::ScopedRevealOverride reveal([&](const QUrl& url) { revealed.push_back(url); });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    Platform::assertMainThread();
    live.worker().shotFolders().openInFinder(shot(live, QStringLiteral("Hero")));
    setRunning(true);
    live.worker().shotFolders().openInFinder(shot(live, QStringLiteral("Hero")));
    ASSERT_EQ(revealed.size(), 2u);
    // cleanPath drops any trailing slash in the revealed URL before comparing to the plain folder
    // path.
    EXPECT_EQ(QDir::cleanPath(revealed[0].toLocalFile()), live.path(QStringLiteral("Hero")));
    EXPECT_EQ(log.messages().count(QStringLiteral("Opening folder 'Hero' in Finder")), 2);
    EXPECT_TRUE(host->handlers().isEmpty());
}

TEST_F(FolderActionTest, AStoredFolderOutsideTheCaptureFolderIsRefused) {
    LiveFolder live({QStringLiteral("Hero")}, false);
    setRunning(true);
    live.worker().dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("UPDATE shotURL SET path = 'file:///etc/'")); });
    std::vector<QUrl> revealed;
    Tessery::ScopedRevealOverride reveal([&](const QUrl& url) { revealed.push_back(url); });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    Platform::assertMainThread();
    live.worker().shotFolders().openInFinder(shot(live, QStringLiteral("Hero")));
    live.worker().shotFolders().addFavorite(shot(live, QStringLiteral("Hero")));
    EXPECT_TRUE(revealed.empty());
    EXPECT_TRUE(host->handlers().isEmpty());
    // Both actions refuse the folder and log it, and adding a favorite also logs its failure.
    EXPECT_EQ(
        log.messages().count(QStringLiteral("Refusing folder <private>, it lies outside the capture folder")),
        2);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Failed to add <private> to favorites: <private>")));
}

// The capture folder itself counts as a shot folder, whether a pattern puts files straight in it
// or a row stores it as "."; a sibling whose name starts with the capture folder's name and the
// folder above are refused.
TEST_F(FolderActionTest, TheCaptureFolderItselfIsAShotFolderButNothingBesideOrAboveIt) {
    const struct {
        const char* name;
        QString pattern;        // the capture pattern the cache is rebuilt from
        QString storedRelative; // else a stored row relative to the capture folder
        bool revealed;
    } cases[] = {
        {"single folder pattern", QStringLiteral("{Shot shotName}_{RegexCount 4}{FileExtension}"), {}, true},
        {"shot folders pattern",
         QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"),
         {},
         true},
        {"the capture folder stored without a trailing slash", {}, QStringLiteral("."), true},
        {"a sibling sharing the name's start", {}, QStringLiteral("../%1-other"), false},
        {"the folder above", {}, QStringLiteral(".."), false},
    };
    for (const auto& testCase : cases) {
        // Labels any failure with the case name.
        SCOPED_TRACE(testCase.name);
        // A fresh LiveFolder per case keeps one case's stored rows or rebuilt cache from leaking
        // into the next.
        LiveFolder live({QStringLiteral("Hero")}, false);
        const QString capture = QDir::cleanPath(live.capturePath());
        if (!testCase.pattern.isEmpty()) {
            live.worker().dbQueue().write([&](Database& db) {
                db.execute(QStringLiteral("UPDATE matchingPattern SET pattern = ? WHERE isOutput = 0"),
                           {testCase.pattern});
            });
            // Rebuilds the shot locations from the changed pattern, so the stored rows come from
            // it.
            live.worker().monitor().shotLocations().build();
        } else {
            const QString stored = QDir::cleanPath(
                capture + QLatin1Char('/') + testCase.storedRelative.arg(QFileInfo(capture).fileName()));
            live.worker().dbQueue().write([&](Database& db) {
                db.execute(QStringLiteral("UPDATE shotURL SET path = ?"),
                           {QUrl::fromLocalFile(stored).toString(QUrl::FullyEncoded)});
            });
        }
        std::vector<QUrl> revealed;
        Tessery::ScopedRevealOverride reveal([&](const QUrl& url) { revealed.push_back(url); });
        Platform::assertMainThread();
        live.worker().shotFolders().openInFinder(shot(live, QStringLiteral("Hero")));
        EXPECT_EQ(revealed.size(), testCase.revealed ? 1u : 0u);
    }
}

// A worker with no capture folder cannot resolve shot locations: both actions fail with logged
// errors and send nothing, even though Capture One runs.
TEST_F(FolderActionTest, WithoutCaptureFolderTheFailureIsLoggedAndNothingSent) {
    Tessery::SessionWorker worker(false);
    setRunning(true);
    worker.dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('A')")); });
    // The only shotlist row is the one just inserted, so fetchOne finds it.
    const auto a = worker.dbQueue().read([](Database& db) { return *Keelstone::Shot::all().fetchOne(db); });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    Platform::assertMainThread();
    worker.shotFolders().addFavorite(a);
    worker.shotFolders().openInCaptureOne(a);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Failed to add <private> to favorites: <private>")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Failed to read shot folder location: <private>")));
    EXPECT_TRUE(host->handlers().isEmpty());
}

} // namespace
