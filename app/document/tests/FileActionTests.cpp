/*
 * Tests the capture-file actions of a session worker: turning stored rows into file URLs,
 * revealing files in Finder, selecting them in Capture One and rescanning their metadata. Each
 * case builds a LiveFolder, inserts captureFile rows through the worker's database queue, starts
 * an action and waits with finish for its future and the work it posted back. Capture One traffic
 * goes to the fixture's recording script host, whose handler names and event parameters the checks
 * read, and setRunning(true) comes first in the cases that expect events to reach it. Log lines
 * are captured under "Tessery" and matched by exact text.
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

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <gtest/gtest.h>

namespace {

using MonitoringTesting::LiveFolder;
using Platform::Sql::Database;

// Spins the main thread until the operation and what it posted back have run.
void finish(const std::shared_future<void>& operation) {
    // A zero wait_for only asks whether the future is ready without blocking, so eventually can
    // poll it; an ASSERT here returns from finish only, not from the calling test.
    ASSERT_TRUE(LiveFolder::eventually(
        [&] { return operation.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // Runs the events already queued on the main thread, such as a failure handler the operation
    // posted back, so counters checked right after finish have seen them.
    QCoreApplication::processEvents();
}

// Adds row-insertion and event-inspection helpers to the Capture One fixture, whose host and
// setRunning the cases use.
class FileActionTest : public MonitoringTesting::CaptureOneActionTest {
protected:
    // Inserts capture files by path and returns their ids in order.
    static std::set<std::int64_t> insertFiles(Tessery::SessionWorker& worker, const QStringList& paths) {
        // write runs the lambda on the database queue and hands back its result, so the set of ids
        // reaches the caller once every insert is done.
        return worker.dbQueue().write([&](Database& db) {
            std::set<std::int64_t> ids;
            for (const QString& path : paths) {
                // Only the path varies: size, rating and color tag are fixed and no shot is set,
                // which is enough for the URL and action code under test.
                db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag) "
                                          "VALUES (?, 10, 0, 0)"),
                           {path});
                // Read right after each insert, so it is the id of the row just written.
                ids.insert(db.lastInsertedRowID());
            }
            return ids;
        });
    }

    // The folder argument of each selectVariantsInFolder event, in order.
    QStringList selectedFolders() const {
        QStringList folders;
        for (const auto& call : host->calls()) {
            if (call.handler == QStringLiteral("selectVariantsInFolder") && call.event) {
                // "----" is the Apple event direct-object keyword, where the folder and its file
                // names travel.
                const auto direct = call.event->paramDescriptorForKeyword(Platform::fourCharCode("----"));
                // An event without a direct parameter still adds an empty entry, so the list keeps
                // one entry per selectVariantsInFolder call.
                folders << (direct ? direct->description() : QString());
            }
        }
        return folders;
    }
};

// Of the four paths, "A/one.IIQ" and "B/../two.IIQ" (which normalizes to "two.IIQ") stay inside
// the capture folder; the relative escape and the absolute path are refused and logged.
TEST_F(FileActionTest, URLsStayInsideTheCaptureFolder) {
    LiveFolder live({}, false);
    const auto ids =
        insertFiles(live.worker(), {QStringLiteral("A/one.IIQ"), QStringLiteral("../../etc/passwd"),
                                    QStringLiteral("/etc/shadow"), QStringLiteral("B/../two.IIQ")});
    // Started after the inserts so only the URL lookup's lines are counted.
    Platform::LogCapture log(QStringLiteral("Tessery"));
    const auto urls = live.worker().dbQueue().read([&](Database& db) {
        return Tessery::CaptureFileActions::selectedCaptureFileURLs(db, live.worker().baseURL(), ids);
    });
    QStringList paths;
    for (const QUrl& url : urls) {
        paths << url.toLocalFile();
    }
    // Sorted because the order of the returned URLs is not part of what is checked.
    paths.sort();
    EXPECT_EQ(paths,
              (QStringList{live.path(QStringLiteral("A/one.IIQ")), live.path(QStringLiteral("two.IIQ"))}));
    EXPECT_EQ(
        log.messages().count(QStringLiteral("Refusing file <private>, it lies outside the capture folder")),
        2);

    // No capture folder: no URLs at all.
    Tessery::SessionWorker bare(false);
    const auto bareIDs = insertFiles(bare, {QStringLiteral("A/one.IIQ")});
    EXPECT_TRUE(bare.dbQueue()
                    .read([&](Database& db) {
                        return Tessery::CaptureFileActions::selectedCaptureFileURLs(db, std::nullopt,
                                                                                    bareIDs);
                    })
                    .empty());
}

// Revealing goes through the override only: nothing opens, and even an empty selection logs its
// count of 0.
TEST_F(FileActionTest, RevealShowsEveryFileAndCountsThem) {
    LiveFolder live({}, false);
    const auto ids = insertFiles(live.worker(), {QStringLiteral("A/one.IIQ"), QStringLiteral("B/two.IIQ")});
    std::vector<QString> revealed;
    // Replaces the real reveal for this scope, recording each local path instead of opening it.
    Tessery::ScopedRevealOverride reveal([&](const QUrl& url) { revealed.push_back(url.toLocalFile()); });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    finish(live.worker().captureFiles().revealCaptureFilesInFinder(ids));
    finish(live.worker().captureFiles().revealCaptureFilesInFinder({}));
    // Sorted because the order in which the two folders are revealed is not fixed.
    std::sort(revealed.begin(), revealed.end());
    EXPECT_EQ(revealed, (std::vector<QString>{live.path(QStringLiteral("A/one.IIQ")),
                                              live.path(QStringLiteral("B/two.IIQ"))}));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Opening 2 folder(s) in Finder")));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Opening 0 folder(s) in Finder")));
    // Revealing in Finder sends nothing to Capture One.
    EXPECT_TRUE(host->handlers().isEmpty());
}

// x and z share A/Raw while y is in B/Raw, so two groups are expected: one activation, then one
// selectVariantsInFolder per folder rather than per file or per folder name.
TEST_F(FileActionTest, CaptureOneSelectsEachFolderGroupInItsOwnFolder) {
    LiveFolder live({}, false);
    // Two folders of the same name in different shots, and a third folder.
    const auto ids = insertFiles(live.worker(), {QStringLiteral("A/Raw/x.cr3"), QStringLiteral("B/Raw/y.cr3"),
                                                 QStringLiteral("A/Raw/z.cr3")});
    setRunning(true);
    bool failed = false;
    QObject context;
    finish(live.worker().captureFiles().openFilesInCaptureOne(ids, &context,
                                                              [&](std::exception_ptr) { failed = true; }));
    EXPECT_FALSE(failed);
    EXPECT_EQ(host->handlers(),
              (QStringList{QStringLiteral("activateCaptureOne"), QStringLiteral("selectVariantsInFolder"),
                           QStringLiteral("selectVariantsInFolder")}));
    const QStringList folders = selectedFolders();
    ASSERT_EQ(folders.size(), 2);
    // The order of the two groups is not fixed, so the first event decides which folder the second
    // must name.
    const bool aFirst = folders[0].contains(live.path(QStringLiteral("A/Raw")));
    const QString other = aFirst ? live.path(QStringLiteral("B/Raw")) : live.path(QStringLiteral("A/Raw"));
    EXPECT_TRUE(aFirst || folders[0].contains(live.path(QStringLiteral("B/Raw"))));
    EXPECT_TRUE(folders[1].contains(other));
    // Each group names only its own files, without extension.
    for (const QString& folder : folders) {
        if (folder.contains(live.path(QStringLiteral("A/Raw")))) {
            // Names appear quoted and without extension: "x" and "z" in the A/Raw group, never
            // "y".
            EXPECT_TRUE(folder.contains(QStringLiteral("\"x\"")) && folder.contains(QStringLiteral("\"z\"")));
            EXPECT_FALSE(folder.contains(QStringLiteral("\"y\"")));
        }
    }
}

// Capture One is never set running here, so no event is sent and no failure reported; the empty
// selection does not even log an opening line, unlike the Finder reveal.
TEST_F(FileActionTest, CaptureOneNotRunningChangesNothingAndReportsNothing) {
    LiveFolder live({}, false);
    const auto ids = insertFiles(live.worker(), {QStringLiteral("A/one.IIQ"), QStringLiteral("A/two.IIQ")});
    int failures = 0;
    QObject context;
    Platform::LogCapture log(QStringLiteral("Tessery"));
    finish(live.worker().captureFiles().openFilesInCaptureOne(ids, &context,
                                                              [&](std::exception_ptr) { ++failures; }));
    finish(live.worker().captureFiles().openFilesInCaptureOne({}, &context,
                                                              [&](std::exception_ptr) { ++failures; }));
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(host->handlers().isEmpty());
    EXPECT_EQ(log.messages().count(QStringLiteral("Opening 2 files(s) in Capture One")), 1);
    EXPECT_EQ(log.messages().filter(QStringLiteral("in Capture One")).size(), 1);
}

TEST_F(FileActionTest, AFailingSelectionReachesTheUserOnceWhileTheContextLives) {
    LiveFolder live({}, false);
    const auto ids = insertFiles(live.worker(), {QStringLiteral("A/one.IIQ")});
    setRunning(true);
    // Every selectVariantsInFolder event now fails with an AppleScript error message, so each open
    // ends in an error.
    host->fail(QStringLiteral("selectVariantsInFolder"),
               {{Platform::AppleScriptErrorMessage, "No such folder"}});
    int failures = 0;
    Platform::LogCapture log(QStringLiteral("Tessery"));
    {
        QObject context;
        finish(live.worker().captureFiles().openFilesInCaptureOne(ids, &context,
                                                                  [&](std::exception_ptr) { ++failures; }));
        // The context lives through finish, so the failure reaches its handler exactly once.
        EXPECT_EQ(failures, 1);
    }
    // A window that went meanwhile is not called.
    auto context = std::make_unique<QObject>();
    const auto operation = live.worker().captureFiles().openFilesInCaptureOne(
        ids, context.get(), [&](std::exception_ptr) { ++failures; });
    // Destroyed after the operation starts but before finish runs the posted events, so the
    // handler tied to it must be skipped and failures stays at 1; the failure is still logged,
    // making two log lines.
    context.reset();
    finish(operation);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(log.messages().count(QStringLiteral("Failed to read shot folder location: <private>")), 2);
}

// Checks that a metadata rescan given stale rows writes only rating and color tag, keeping a row's
// newer shot and not bringing back a deleted row.
TEST_F(FileActionTest, ReadMetadataUpdatesOnlyTheMetadataOfRowsThatStillExist) {
    LiveFolder live({QStringLiteral("Hero"), QStringLiteral("Other")}, false);
    live.write(QStringLiteral("Hero/Hero_0001.IIQ"));
    // The sidecar ratings are 4 and 2; only the kept file's 4 should land.
    live.writeXMP(QStringLiteral("Hero/Hero_0001.xmp"), 4);
    live.write(QStringLiteral("Hero/Hero_0002.IIQ"));
    live.writeXMP(QStringLiteral("Hero/Hero_0002.xmp"), 2);
    // Capture One keeps a settings document beside each file.
    for (const char* name : {"Hero_0001.IIQ.cos", "Hero_0002.IIQ.cos"}) {
        // These settings documents supply the color tag checked at the end.
        live.write(QStringLiteral("Hero/CaptureOne/Settings153/") + QLatin1String(name),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMG K=\"IMG\"><VAR K=\"Variant\">"
                   "<AL K=\"Adjustments\"><E K=\"Color_Tag_Index\" V=\"2\"/></AL></VAR></IMG>\n");
    }
    insertFiles(live.worker(), {QStringLiteral("Hero/Hero_0001.IIQ"), QStringLiteral("Hero/Hero_0002.IIQ")});
    // Snapshots taken before the changes below, so the scan receives rows that are out of date.
    const auto kept = live.file(QStringLiteral("Hero/Hero_0001.IIQ"));
    const auto deleted = live.file(QStringLiteral("Hero/Hero_0002.IIQ"));
    ASSERT_TRUE(kept && deleted);
    // Since the table fetched its rows: one file went, the other moved to another shot.
    const auto other = live.shotID(QStringLiteral("Other"));
    live.worker().dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("DELETE FROM captureFile WHERE id = ?"), {*deleted->id});
        db.execute(QStringLiteral("UPDATE captureFile SET shotlistId = ? WHERE id = ?"), {*other, *kept->id});
    });
    // Both stale rows go to the scan; the deleted one must be skipped and the kept one must keep
    // the Other shot it moved to.
    finish(live.worker().indexing().scanCaptureFileMetadata({*kept, *deleted}));
    const auto after = live.file(QStringLiteral("Hero/Hero_0001.IIQ"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->starRating, 4);
    EXPECT_EQ(after->colorTag, Keelstone::ColorTag::orange);
    EXPECT_EQ(after->shotlistID, other);
    EXPECT_FALSE(live.file(QStringLiteral("Hero/Hero_0002.IIQ")));
    // The scan must also clear the window's working state once done.
    EXPECT_FALSE(live.worker().window().working());
}

} // namespace
