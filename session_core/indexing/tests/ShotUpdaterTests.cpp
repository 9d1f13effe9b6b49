/*
 * Tests for ShotUpdater. Each test builds a prepared document, seeds shots and capture files
 * through the fixtures, and runs updateShotlist inside one queue write using the update helper.
 * Results are read back with shotsByPath and the count helper. Together the tests cover shot
 * assignment by path, output generation, shot statuses, progress and log reporting, creation of
 * the default capture pattern, and rollback when an assignment throws.
 */
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/indexing/ShotUpdater.h"
#include "session_core/indexing/tests/AssignmentFixture.h"
#include "session_core/indexing/tests/DocumentFixture.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <gtest/gtest.h>

using namespace Keelstone;
using namespace IndexingTesting;
using Platform::Sql::Database;

namespace {

// Builds the updater and runs it inside a single queue write, so an exception from updateShotlist
// leaves through write itself; the rollback test depends on that. The progress object is local, so
// shown is the only way for a caller to inspect it afterwards. The check confirms that the updater
// reports the very object it was handed.
void update(Platform::Sql::DatabaseQueue& queue, bool reset, std::shared_ptr<Progress>* shown = nullptr) {
    queue.write([&](Database& db) {
        const ShotUpdater updater(db, sessionShared(), QStringLiteral("Shoot"));
        std::shared_ptr<Progress> progress = Progress::make();
        updater.updateShotlist(db, progress, reset);
        EXPECT_EQ(progress, updater.progress());
        if (shown) {
            *shown = progress;
        }
    });
}

// Reads the first value of the first row as a 64-bit integer, or -1 when the query yields no
// value. A missing row therefore fails against any real count or status, which are never negative.
std::int64_t count(Platform::Sql::DatabaseQueue& queue, const QString& sql) {
    return queue.read([&](Database& db) { return db.fetchValue<std::int64_t>(sql).value_or(-1); });
}

} // namespace

// Shots are seeded out of name order, and C has a nickname. The Z file has no matching shot and
// must stay unassigned (an empty QString). The three outputs match the three assigned files under
// the single JPEG pattern.
TEST(ShotUpdaterTests, AssignsGeneratesOutputsAndSetsStatusesInClaimingOrder) {
    auto queue = preparedDocument();
    seedShotsAndFiles(
        *queue, {{QStringLiteral("B")}, {QStringLiteral("A")}, {QStringLiteral("C"), QStringLiteral("Nick")}},
        {QStringLiteral("A/A_0001.IIQ"), QStringLiteral("A/A_0002.IIQ"), QStringLiteral("B/B_0001.IIQ"),
         QStringLiteral("Z/Z_0001.IIQ")});
    queue->write([](Database& db) {
        MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}{OutputExtension jpg}"),
                                true, false, db);
    });
    std::shared_ptr<Progress> shown;
    // The capture is created before the update so that the first message, the reset notice, is
    // caught.
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    update(*queue, true, &shown);

    EXPECT_EQ(shotsByPath(*queue),
              (QMap<QString, QString>{{QStringLiteral("A/A_0001.IIQ"), QStringLiteral("A")},
                                      {QStringLiteral("A/A_0002.IIQ"), QStringLiteral("A")},
                                      {QStringLiteral("B/B_0001.IIQ"), QStringLiteral("B")},
                                      {QStringLiteral("Z/Z_0001.IIQ"), QString()}}));
    EXPECT_EQ(count(*queue, QStringLiteral("SELECT COUNT(*) FROM outputFile")), 3);
    // Files but no existing outputs: shot; no files: not shot.
    EXPECT_EQ(count(*queue, QStringLiteral("SELECT status FROM shotlist WHERE name = 'A'")), 1);
    EXPECT_EQ(count(*queue, QStringLiteral("SELECT status FROM shotlist WHERE name = 'C'")), 0);

    const ProgressValue value = shown->value();
    EXPECT_EQ(value.description, QStringLiteral("Updating Shotlist"));
    // The totals count shots rather than files: three shots against four files.
    EXPECT_EQ(value.totalUnitCount, 3);
    EXPECT_EQ(value.completedUnitCount, 3);
    EXPECT_EQ(value.additionalDescription, QStringLiteral("C")); // nicknamed shots come last
    const QStringList messages = logs.messages();
    EXPECT_EQ(messages.first(), QStringLiteral("Resetting all capture file shot assignments."));
    EXPECT_EQ(messages.last(), QStringLiteral("Finished updating capture files."));
}

// The file lives under folder A but is pointed at shot B by hand. A non-reset update keeps that
// assignment, and only a reset update derives it again from the path.
TEST(ShotUpdaterTests, WithoutResetFilesKeepTheirShot) {
    auto queue = preparedDocument();
    seedShotsAndFiles(*queue, {{QStringLiteral("A")}, {QStringLiteral("B")}},
                      {QStringLiteral("A/A_0001.IIQ")});
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("UPDATE captureFile SET shotlistId = (SELECT id FROM shotlist WHERE name = 'B')"));
    });
    update(*queue, false);
    EXPECT_EQ(shotsByPath(*queue).value(QStringLiteral("A/A_0001.IIQ")), QStringLiteral("B"));
    update(*queue, true);
    EXPECT_EQ(shotsByPath(*queue).value(QStringLiteral("A/A_0001.IIQ")), QStringLiteral("A"));
}

// With no shots there are no units of progress and nothing is logged between the reset and finish
// messages.
TEST(ShotUpdaterTests, ADocumentWithoutShotsOnlyResets) {
    auto queue = preparedDocument();
    seedShotsAndFiles(*queue, {}, {QStringLiteral("A/A_0001.IIQ")});
    std::shared_ptr<Progress> shown;
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    update(*queue, true, &shown);
    EXPECT_EQ(shown->value().totalUnitCount, 0);
    EXPECT_EQ(logs.messages(), (QStringList{QStringLiteral("Resetting all capture file shot assignments."),
                                            QStringLiteral("Finished updating capture files.")}));
}

// A nullopt third argument still makes the constructor store the "Capture" pattern with the
// default text. The count of 1 shows that exactly one pattern row exists afterwards.
TEST(ShotUpdaterTests, TheConstructorStoresTheDefaultCapturePattern) {
    auto queue = preparedDocument();
    const MatchingPattern pattern = queue->write(
        [](Database& db) { return ShotUpdater(db, sessionShared(), std::nullopt).capturePattern(); });
    EXPECT_EQ(pattern.name, QStringLiteral("Capture"));
    EXPECT_EQ(pattern.pattern, MatchingPattern::defaultPattern().pattern);
    EXPECT_EQ(count(*queue, QStringLiteral("SELECT COUNT(*) FROM matchingPattern")), 1);
}

// The files sit directly in the capture folder and are preassigned to shot A. The snapshot is
// taken after the bad pattern is stored, so equal assignments afterwards mean that the reset done
// inside the failed write was not kept.
TEST(ShotUpdaterTests, ABadCapturePatternRollsTheWholeWriteBack) {
    auto queue = preparedDocument();
    seedShotsAndFiles(*queue, {{QStringLiteral("A")}, {QStringLiteral("B")}},
                      {QStringLiteral("A_0001.IIQ"), QStringLiteral("B_0001.IIQ")});
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("UPDATE captureFile SET shotlistId = (SELECT id FROM shotlist WHERE name = 'A')"));
    });
    // The reset runs, then the first assignment fails on the unbalanced parenthesis.
    setCapturePattern(*queue, QStringLiteral("{Shot shotName}_{RegexCount 4}{FileExtension}("));
    const auto before = shotsByPath(*queue);
    try {
        update(*queue, true);
        ADD_FAILURE() << "the update succeeded";
    } catch (const std::exception& error) {
        // The error text must carry the regex compiler's mismatched-parenthesis code.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("U_REGEX_MISMATCHED_PAREN")))
            << error.what();
    }
    EXPECT_EQ(shotsByPath(*queue), before);
}
