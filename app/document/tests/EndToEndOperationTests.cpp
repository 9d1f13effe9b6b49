/*
 * End-to-end tests of a SessionWorker on a shoot built in a temporary folder. The shoot has raw
 * files whose settings documents give colour tag 4, one XMP sidecar with rating 5, one processed
 * JPEG, a capture pattern, a JPEG output pattern and three shots. Each test runs indexing
 * operations to completion through finish and reads the captureFile rows and shot statuses back.
 * These check assignment, metadata reading, statuses, the force-output flag, the published menubar
 * counts, and what capture-side work leaves intact.
 */
#include "app/data/queries/ObservedQuery.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/document/MenubarProvider.h"
#include "app/document/MetricsSettings.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using DocumentTesting::finish;
using Platform::Sql::Database;

// A shoot on disk: two shot folders of RAW files with Capture One's settings documents
// (and an exiftool sidecar for one file), a loose RAW file no shot claims, and an
// output folder holding one processed file.
class ShootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        const char* raws[] = {"Hero/Hero_0001.IIQ", "Hero/Hero_0002.IIQ", "Detail/Detail_0001.IIQ",
                              "Loose/random.IIQ"};
        // Each raw file gets a sibling CaptureOne/Settings153 folder holding a .cos document with
        // Color_Tag_Index 4. This is why every file in the expected rows has colour tag 4.
        for (const char* raw : raws) {
            const QString path = capture(QLatin1String(raw));
            ASSERT_TRUE(
                QDir().mkpath(QFileInfo(path).absolutePath() + QStringLiteral("/CaptureOne/Settings153")));
            DocumentTesting::writeFile(path, "raw");
            DocumentTesting::writeFile(
                QFileInfo(path).absolutePath() + QStringLiteral("/CaptureOne/Settings153/") +
                    QFileInfo(path).fileName() + QStringLiteral(".cos"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMG K=\"IMG\"><VAR K=\"Variant\">"
                "<AL K=\"Adjustments\"><E K=\"Color_Tag_Index\" V=\"4\"/></AL></VAR></IMG>\n");
        }
        // exiftool -o writes a new sidecar holding only a rating of 5, for Hero_0001 alone, so
        // only that file expects starRating 5.
        DocumentTesting::run(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-o"),
                                                          capture(QStringLiteral("Hero/Hero_0001.xmp")),
                                                          QStringLiteral("-XMP-xmp:Rating=5")});
        // Only Hero gets an output, so after output indexing Hero reaches status 2 while Detail
        // stays at 1.
        ASSERT_TRUE(QDir().mkpath(output(QStringLiteral("Hero"))));
        DocumentTesting::writeFile(output(QStringLiteral("Hero/Hero_0001.jpg")), "jpeg");

        // The database URL is set before baseURL is read for the folder settings.
        m_worker.setDatabaseURL(QUrl::fromLocalFile(m_root.filePath(QStringLiteral("Shoot.shotlist"))));
        using Settings = Keelstone::DocumentSettings;
        Settings::setFolder(&Settings::captureFolder, QUrl::fromLocalFile(capture({})), m_worker.baseURL(),
                            m_worker.dbQueue());
        Settings::setFolder(&Settings::outputFolder, QUrl::fromLocalFile(output({})), m_worker.baseURL(),
                            m_worker.dbQueue());
        m_worker.dbQueue().write([](Database& db) {
            Keelstone::MatchingPattern::capturePattern(db);
            // With this pattern, Hero/Hero_0001.jpg in the output folder belongs to Hero_0001 of
            // shot Hero.
            Keelstone::MatchingPattern::create(
                QStringLiteral("JPEG"), QStringLiteral("{Shot shotName}/{Filename}.jpg"), true, false, db);
            // Empty has no folder on disk, so it keeps status 0 throughout.
            db.execute(QStringLiteral(
                "INSERT INTO shotlist (name, status) VALUES ('Hero', 0), ('Detail', 0), ('Empty', 0)"));
        });
    }

    QString capture(const QString& relative) const {
        // An empty relative path gives the folder itself.
        return m_root.filePath(QStringLiteral("Capture/") + relative);
    }
    QString output(const QString& relative) const {
        return m_root.filePath(QStringLiteral("Output/") + relative);
    }

    // path → (shot name or "", rating, colour tag)
    std::map<QString, std::tuple<QString, std::int64_t, std::int64_t>> captureFiles() {
        // The LEFT JOIN keeps files no shot claims, and coalesce turns their null name into "".
        // The map is keyed by path, so comparisons ignore row order.
        return m_worker.dbQueue().read([](Database& db) {
            std::map<QString, std::tuple<QString, std::int64_t, std::int64_t>> rows;
            for (const auto& row :
                 db.fetchAll(QStringLiteral("SELECT captureFile.path, coalesce(shotlist.name, ''), "
                                            "starRating, colorTag FROM captureFile "
                                            "LEFT JOIN shotlist ON shotlist.id = captureFile.shotlistId"))) {
                rows[row.get<QString>(0)] = {row.get<QString>(1), row.get<std::int64_t>(2),
                                             row.get<std::int64_t>(3)};
            }
            return rows;
        });
    }

    std::map<QString, std::int64_t> statuses() {
        return m_worker.dbQueue().read([](Database& db) {
            std::map<QString, std::int64_t> rows;
            for (const auto& shot : Keelstone::Shot::all().fetchAll(db)) {
                // Keyed by shot name, which must be unique for no row to overwrite another.
                rows[shot.name] = shot.status.rawValue;
            }
            return rows;
        });
    }

    QTemporaryDir m_root;
    SessionWorker m_worker{false};
};

TEST_F(ShootFixture, IndexingAssignsReadsMetadataAndOutputIndexingSetsStatuses) {
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // Two signals means working went on and then off again.
    QSignalSpy working(&m_worker.window(), &WindowState::workingChanged);
    finish(m_worker.indexing().indexCaptureFolder());
    EXPECT_FALSE(m_worker.window().working());
    EXPECT_EQ(working.count(), 2);
    EXPECT_TRUE(m_worker.metadataScanned());
    using Row = std::tuple<QString, std::int64_t, std::int64_t>;
    // Paths are relative to the capture folder. The loose file matches no shot but is still
    // indexed.
    const std::map<QString, Row> expected{
        {QStringLiteral("Hero/Hero_0001.IIQ"), Row{QStringLiteral("Hero"), 5, 4}},
        {QStringLiteral("Hero/Hero_0002.IIQ"), Row{QStringLiteral("Hero"), 0, 4}},
        {QStringLiteral("Detail/Detail_0001.IIQ"), Row{QStringLiteral("Detail"), 0, 4}},
        {QStringLiteral("Loose/random.IIQ"), Row{QString(), 0, 4}},
    };
    EXPECT_EQ(captureFiles(), expected);
    // Shots with capture files reach 1; Empty, with none, stays 0.
    EXPECT_EQ((statuses()),
              (std::map<QString, std::int64_t>{
                  {QStringLiteral("Hero"), 1}, {QStringLiteral("Detail"), 1}, {QStringLiteral("Empty"), 0}}));
    EXPECT_EQ(log.messages().filter(QStringLiteral("Scanning metadata for completed in ")).size(), 1);
    EXPECT_TRUE(log.messages().filter(QStringLiteral("Error")).isEmpty())
        << log.messages().join('\n').toStdString();

    // The flag is set here and must be cleared again by a successful output index.
    m_worker.setForceOutputGeneration(true);
    finish(m_worker.indexing().indexOutputFolder());
    EXPECT_FALSE(m_worker.window().working());
    EXPECT_FALSE(m_worker.forceOutputGeneration());
    EXPECT_EQ((statuses()),
              (std::map<QString, std::int64_t>{
                  {QStringLiteral("Hero"), 2}, {QStringLiteral("Detail"), 1}, {QStringLiteral("Empty"), 0}}));
    // With no metrics server key set, metrics are skipped and that is logged.
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Metrics are off: no metrics server is set.")));
}

TEST_F(ShootFixture, WithoutAutomaticMetadataNothingIsReadAndAFailedIndexChangesNothing) {
    m_worker.dbQueue().write([](Database& db) {
        // With automatic import off, the sidecar rating is never read, so Hero_0001 keeps rating
        // 0.
        db.execute(QStringLiteral("UPDATE documentSettings SET autoMetadataImport = 0"));
    });
    finish(m_worker.indexing().indexCaptureFolder());
    EXPECT_FALSE(m_worker.metadataScanned());
    EXPECT_EQ(std::get<1>(captureFiles()[QStringLiteral("Hero/Hero_0001.IIQ")]), 0);

    // Without capture folder the indexer fails and the rows stay.
    m_worker.dbQueue().write([](Database& db) {
        // With the capture bookmark cleared the indexer fails, and the four rows from the first
        // run must survive the failure.
        db.execute(QStringLiteral("UPDATE documentSettings SET captureFolderBookmark = NULL"));
    });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    finish(m_worker.indexing().indexCaptureFolder());
    EXPECT_EQ(captureFiles().size(), 4u);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Error indexing capture folder: <private>")));
    EXPECT_FALSE(m_worker.window().working());
}

TEST_F(ShootFixture, ReassigningFollowsTheShotsAndDeleteAllEmptiesTheShotlist) {
    finish(m_worker.indexing().indexCaptureFolder());
    m_worker.dbQueue().write([](Database& db) {
        // Renaming Empty to random and pointing the capture pattern at Loose/ moves the claim:
        // Loose/random.IIQ now matches shot random, and the Hero files match nothing.
        db.execute(QStringLiteral("UPDATE shotlist SET name = 'random' WHERE name = 'Empty'"));
        db.execute(
            QStringLiteral("UPDATE matchingPattern SET pattern = 'Loose/{Shot shotName}{FileExtension}' "
                           "WHERE isOutput = 0"));
    });
    finish(m_worker.indexing().reassignCaptureFiles(false, true));
    EXPECT_FALSE(m_worker.window().working());
    const auto files = captureFiles();
    EXPECT_EQ(std::get<0>(files.at(QStringLiteral("Loose/random.IIQ"))), QStringLiteral("random"));
    EXPECT_EQ(std::get<0>(files.at(QStringLiteral("Hero/Hero_0001.IIQ"))), QString());

    // All shots go, and so do all capture files, including those the reassignment left unclaimed.
    finish(m_worker.indexing().deleteAllShots());
    EXPECT_TRUE(statuses().empty());
    EXPECT_TRUE(captureFiles().empty());
}

TEST_F(ShootFixture, OnlyAFailedOutputIndexKeepsTheForceFlag) {
    finish(m_worker.indexing().indexCaptureFolder());
    m_worker.setForceOutputGeneration(true);

    // A metrics server that cannot be reached fails the post alone: the regenerated
    // index stays committed, and the flag stays for the next indexing.
    QTcpServer closed;
    // Listening on port 0 picks a free port. Closing it right away leaves a port that refuses
    // connections, so the metrics post fails quickly.
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 port = closed.serverPort();
    closed.close();
    Platform::UserDefaults::standard().setValue(MetricsSettings::serverKey,
                                                QStringLiteral("http://127.0.0.1:%1").arg(port));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    finish(m_worker.indexing().indexOutputFolder());
    // The index was still committed (Hero is 2), yet the failed post keeps the flag.
    EXPECT_TRUE(m_worker.forceOutputGeneration());
    EXPECT_FALSE(m_worker.window().working());
    EXPECT_EQ(statuses().at(QStringLiteral("Hero")), 2);
    // The same log capture runs on to the end of the test, so the count reaches 2 after the second
    // failure.
    EXPECT_EQ(log.messages().count(QStringLiteral("Error indexing output folder: <private>")), 1);
    Platform::UserDefaults::standard().remove(MetricsSettings::serverKey);

    // With the metrics off the indexing is whole: the flag is consumed.
    finish(m_worker.indexing().indexOutputFolder());
    EXPECT_FALSE(m_worker.forceOutputGeneration());

    // Without output folder nothing changes and the flag stays.
    m_worker.setForceOutputGeneration(true);
    m_worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("UPDATE documentSettings SET outputFolderBookmark = NULL"));
        // Statuses are reset to 0, so an output index that changed anything would show in Hero.
        db.execute(QStringLiteral("UPDATE shotlist SET status = 0"));
    });
    finish(m_worker.indexing().indexOutputFolder());
    EXPECT_EQ(statuses().at(QStringLiteral("Hero")), 0);
    EXPECT_EQ(log.messages().count(QStringLiteral("Error indexing output folder: <private>")), 2);
    EXPECT_TRUE(m_worker.forceOutputGeneration());
}

// The published counts follow each operation's status commits, also while the overview
// follows the changed rows of the same tables on the same connection.
TEST_F(ShootFixture, PublishedShotCountsFollowCaptureAndOutputIndexing) {
    // Detail gets an output too, so both shots can reach the output-found status.
    ASSERT_TRUE(QDir().mkpath(output(QStringLiteral("Detail"))));
    DocumentTesting::writeFile(output(QStringLiteral("Detail/Detail_0001.jpg")), "jpeg");
    ShotInfoQuery::Value overview;
    // The observation lives as long as the returned object, and it shares the worker's connection
    // with the count publishing.
    const auto overviewObservation = observe(ShotInfoQuery{}, m_worker.dbQueue(),
                                             [&](const ShotInfoQuery::Value& rows) { overview = rows; });
    // Count publishing is started on the main thread, and shotCounts is read there too.
    Platform::assertMainThread();
    m_worker.observeShotlistCounts();
    const auto published = [&] {
        Platform::assertMainThread();
        // shotCounts gives an optional; before anything is published it compares unequal to every
        // expected value.
        return MenubarProvider::shared().shotCounts(m_worker.uuid());
    };
    using Counts = Keelstone::ShotlistCounts;
    struct Step {
        const char* operation;
        std::function<void()> run;
        Counts expected;
    };
    const Step steps[] = {
        {"opened", [] {}, Counts(3, 3, 0, 0, 0, 0)},
        {"capture index", [&] { finish(m_worker.indexing().indexCaptureFolder()); },
         Counts(3, 1, 2, 0, 0, 0)},
        {"output index",
         [&] {
             m_worker.setForceOutputGeneration(true);
             finish(m_worker.indexing().indexOutputFolder());
         },
         Counts(3, 1, 0, 1, 1, 0)},
        {"output removed",
         [&] {
             // Removing Detail's output and indexing again must move the counts back.
             ASSERT_TRUE(QFile::remove(output(QStringLiteral("Detail/Detail_0001.jpg"))));
             finish(m_worker.indexing().indexOutputFolder());
         },
         Counts(3, 1, 1, 1, 0, 0)},
    };
    for (const Step& step : steps) {
        step.run();
        // Publication is asynchronous, so each step waits up to 10 seconds. On failure the message
        // prints three of the fields.
        EXPECT_TRUE(Testing::waitUntil([&] { return published() == step.expected; }, 10000))
            << "after " << step.operation << ": published " << published().value_or(Counts()).shotCount
            << " shot, " << published().value_or(Counts()).inProgressCount << " in progress, "
            << published().value_or(Counts()).completedCount << " completed";
    }
    // The overview tracked all three shots throughout.
    EXPECT_EQ(overview.size(), 3U);
}

// Work that redoes the capture side but leaves the output folder alone keeps what the last
// output index found there, and so the shots' statuses.
TEST_F(ShootFixture, RedoingTheCaptureSideKeepsTheOutputsFound) {
    finish(m_worker.indexing().indexCaptureFolder());
    finish(m_worker.indexing().indexOutputFolder());
    const auto found = [&] {
        return m_worker.dbQueue().read([](Database& db) {
            // Only outputs marked present count, sorted so two reads compare equal.
            return db.fetchValues<QString>(
                QStringLiteral("SELECT path FROM outputFile WHERE fileExists = 1 ORDER BY path"));
        });
    };
    const auto outputsBefore = found();
    const auto statusesBefore = statuses();
    ASSERT_EQ(outputsBefore.size(), 1U);
    // After both indexes only Hero has an output, which puts it at inProgress, the raw value 2
    // seen in the other tests.
    ASSERT_EQ(statusesBefore.at(QStringLiteral("Hero")), Keelstone::ShotStatus::inProgress().rawValue);

    struct Step {
        const char* operation;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"capture index", [&] { finish(m_worker.indexing().indexCaptureFolder()); }},
        {"reassignment", [&] { finish(m_worker.indexing().reassignCaptureFiles(false, true)); }},
    };
    for (const Step& step : steps) {
        // Labels any failure below with the step that caused it.
        SCOPED_TRACE(step.operation);
        step.run();
        // Neither the capture index nor the reassignment may drop found outputs or change a
        // status.
        EXPECT_EQ(found(), outputsBefore);
        EXPECT_EQ(statuses(), statusesBefore);
    }
}

} // namespace
