/*
 * Exercises the computed overview records. CaptureFileStatus rows come from
 * CaptureFile::fileStatus. For each output pattern the request adds a Processed_ column holding
 * that pattern's count of missing outputs, read back as true when the count is zero. ShotInfo
 * aggregates capture files per shot and counts existing outputs per pattern. The helpers create
 * shots, capture files with size, rating and tag, and patterns saved so that they have ids.
 * Outputs are inserted with bound parameters. DynamicColumn is tested for how it names, quotes and
 * qualifies these columns.
 */
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/ShotInfo.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

// Shot 1 with a.iiq and b.iiq, c.iiq unassigned; output patterns as given.
std::vector<MatchingPattern> fixture(Database& db, const QStringList& patternNames) {
    // Worked data: a.iiq has size 10, rating 3 and no tag; b.iiq has size 20, no rating and tag 5;
    // both belong to shot 1. c.iiq has no shot, and shot 2 'Empty' has no files.
    db.execute(
        QStringLiteral("INSERT INTO shotlist (name) VALUES ('S'), ('Empty');"
                       "INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) VALUES "
                       "('a.iiq', 10, 3, 0, 1), ('b.iiq', 20, 0, 5, 1), ('c.iiq', 5, 1, 1, NULL)"));
    std::vector<MatchingPattern> patterns;
    for (const QString& name : patternNames) {
        patterns.push_back(MatchingPattern::create(name, QStringLiteral("x"), true, false, db));
    }
    return patterns;
}

// Dereferencing pattern.id requires a saved pattern. Binding parameters lets paths carry any text
// without quoting.
void addOutput(Database& db, const QString& path, std::int64_t captureFile, const MatchingPattern& pattern,
               bool exists) {
    db.execute(
        QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) VALUES "
                       "(?, ?, ?, ?)"),
        {path, exists, captureFile, *pattern.id});
}

// A map keyed by path makes the comparison independent of row order. std::map also orders the
// per-pattern results by name.
std::map<QString, std::map<QString, bool>> statusesByPath(Database& db,
                                                          const CaptureFileStatusRequest& request) {
    std::map<QString, std::map<QString, bool>> result;
    for (const CaptureFileStatus& status : request.fetchAll(db)) {
        result[status.captureFile.path] = status.outputStatus.toStdMap();
    }
    return result;
}

} // namespace

// With no patterns, the request returns only the captureFile columns, in table order. With no
// patterns in the document, fileStatus(db) gives empty statuses, and id() equals the capture
// file's id.
TEST(CaptureFileStatus, WithoutPatternsOnlyTheCaptureFileColumns) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        fixture(db, {});
        const auto rows = CaptureFile::fileStatus(std::vector<MatchingPattern>{}).fetchRows(db);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows.front().columnNames(),
                  (QStringList{"id", "path", "fileSize", "starRating", "colorTag", "exposureDate",
                               "exposureAperture", "exposureShutterSpeed", "exposureISO", "metadataSource",
                               "shotlistId"}));
        for (const auto& status : CaptureFile::fileStatus(db).fetchAll(db)) {
            EXPECT_TRUE(status.outputStatus.empty());
            EXPECT_EQ(status.id(), *status.captureFile.id);
        }
    });
}

// Worked case: a.iiq has one missing JPEG output (a2.jpg), so JPEG is false; it has no TIFF
// outputs, so TIFF is true. c.iiq has no outputs at all, so both are true.
TEST(CaptureFileStatus, MissingOutputsPerPattern) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        const auto patterns = fixture(db, {QStringLiteral("JPEG"), QStringLiteral("TIFF")});
        const auto& jpeg = patterns[0];
        const auto& tiff = patterns[1];
        // a: two JPEG outputs, one missing; b: both JPEG outputs exist, TIFF missing; c: none.
        addOutput(db, QStringLiteral("a1.jpg"), 1, jpeg, true);
        addOutput(db, QStringLiteral("a2.jpg"), 1, jpeg, false);
        addOutput(db, QStringLiteral("b1.jpg"), 2, jpeg, true);
        addOutput(db, QStringLiteral("b2.jpg"), 2, jpeg, true);
        addOutput(db, QStringLiteral("b.tif"), 2, tiff, false);
        // This overload uses the patterns stored in the document, which here are the two the
        // fixture created.
        const auto statuses = statusesByPath(db, CaptureFile::fileStatus(db));
        const std::map<QString, std::map<QString, bool>> expected{
            {QStringLiteral("a.iiq"), {{QStringLiteral("JPEG"), false}, {QStringLiteral("TIFF"), true}}},
            {QStringLiteral("b.iiq"), {{QStringLiteral("JPEG"), true}, {QStringLiteral("TIFF"), false}}},
            {QStringLiteral("c.iiq"), {{QStringLiteral("JPEG"), true}, {QStringLiteral("TIFF"), true}}},
        };
        EXPECT_EQ(statuses, expected);
        // The pattern ids bind in pattern order: asked the other way round, the same answers.
        EXPECT_EQ(statusesByPath(db, CaptureFile::fileStatus({tiff, jpeg})), expected);
        // An output pattern without id counts nothing: true everywhere.
        const MatchingPattern unsaved(std::nullopt, QStringLiteral("New"), QStringLiteral("n"), true, false);
        for (const auto& [path, status] : statusesByPath(db, CaptureFile::fileStatus({unsaved}))) {
            EXPECT_EQ(status, (std::map<QString, bool>{{QStringLiteral("New"), true}})) << path.toStdString();
        }
    });
}

// Pattern names with quotes, a statement separator, spaces and commas must survive as column names
// and come back unchanged as keys.
TEST(CaptureFileStatus, FiltersOrderingsAndOddPatternNames) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        const QString quoted = QStringLiteral("Web \"JPEG\"");
        const QString hostile = QStringLiteral("a\"; DROP TABLE shotlist; --");
        const auto patterns = fixture(db, {quoted, hostile, QStringLiteral("with space, comma")});
        addOutput(db, QStringLiteral("a.jpg"), 1, patterns[0], false);
        addOutput(db, QStringLiteral("b.jpg"), 2, patterns[1], false);
        addOutput(db, QStringLiteral("b2.jpg"), 2, patterns[1], false);
        const auto request = CaptureFile::fileStatus(db);
        const auto statuses = statusesByPath(db, request);
        ASSERT_EQ(statuses.size(), 3u);
        EXPECT_EQ(statuses.at(QStringLiteral("a.iiq")),
                  (std::map<QString, bool>{{quoted, false}, {hostile, true}, {"with space, comma", true}}));
        EXPECT_EQ(statuses.at(QStringLiteral("b.iiq")),
                  (std::map<QString, bool>{{quoted, true}, {hostile, false}, {"with space, comma", true}}));
        // The shotlist table still exists with both rows, so the pattern name was quoted and not
        // run as a statement.
        EXPECT_TRUE(db.tableExists(QStringLiteral("shotlist")));
        EXPECT_EQ(*db.fetchValue<std::int64_t>(QStringLiteral("SELECT COUNT(*) FROM shotlist")), 2);

        // filterShot(nullopt) keeps only the unassigned c.iiq; filterShot(1) keeps a.iiq and
        // b.iiq.
        EXPECT_EQ(statusesByPath(db, request.filterShot(std::nullopt)).size(), 1u);
        EXPECT_EQ(statusesByPath(db, request.filterShot(1)).size(), 2u);
        // Keeps capture files with at least one missing output: a.iiq (quoted pattern) and b.iiq
        // (the other pattern).
        const auto missing = request.filterOutputExists(false);
        EXPECT_EQ(statusesByPath(db, missing).size(), 2u);

        // Ordered by the hostile pattern's missing count, descending, then path.
        const auto ordered = order(request, {{CaptureFileStatus::Columns::output(hostile), false},
                                             {CaptureFileStatus::Columns::path, true}});
        // Trace: for hostile, b.iiq has 2 missing, and a.iiq and c.iiq have 0 each. So b.iiq comes
        // first, then a.iiq before c.iiq by path.
        QStringList paths;
        for (const auto& status : ordered.fetchAll(db)) {
            paths << status.captureFile.path;
        }
        EXPECT_EQ(paths, (QStringList{"b.iiq", "a.iiq", "c.iiq"}));
    });
}

// fromRow reads only columns whose names start exactly with "Processed_", case-sensitive, and
// skips NULL values. A count of 2 becomes false and 0 becomes true. An empty suffix yields an
// empty pattern name.
TEST(CaptureFileStatus, ReadsOnlyExactProcessedColumns) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        fixture(db, {});
        const auto row = db.fetchOne(
            QStringLiteral("SELECT captureFile.*, 0 AS \"processed_X\", NULL AS \"Processed_Gone\", 2 AS "
                           "\"Processed_Two\", 0 AS \"Processed_\" FROM captureFile WHERE id = 1"));
        const auto status = CaptureFileStatus::fromRow(*row);
        EXPECT_EQ(status.outputStatus.toStdMap(),
                  (std::map<QString, bool>{{QStringLiteral("Two"), false}, {QString(), true}}));
        EXPECT_EQ(status.dragText(), QStringLiteral("a.iiq"));
    });
}

// Dynamic columns are left unqualified by table, and their embedded quotes are doubled. Static
// columns are qualified by table. aggregate and named differ in dynamic-ness even for the same
// text, yet shotName hashes like named("name").
TEST(DynamicColumn, Constructors) {
    using Columns = CaptureFileStatus::Columns;
    EXPECT_EQ(Columns::output(QStringLiteral("JPEG")).name, QStringLiteral("Processed_JPEG"));
    EXPECT_TRUE(Columns::output(QStringLiteral("JPEG")).isDynamic);
    EXPECT_EQ(Columns::named(QStringLiteral("x")).name, QStringLiteral("x"));
    EXPECT_FALSE(Columns::named(QStringLiteral("x")).isDynamic);
    EXPECT_TRUE(Columns::aggregate(QStringLiteral("x")).isDynamic);
    EXPECT_NE(Columns::aggregate(QStringLiteral("x")), Columns::named(QStringLiteral("x")));
    EXPECT_EQ(Columns::shotListID.name, QStringLiteral("shotlistId"));
    EXPECT_EQ(Columns::path.expression(QStringLiteral("captureFile")),
              QStringLiteral("\"captureFile\".\"path\""));
    EXPECT_EQ(Columns::output(QStringLiteral("a\"b")).expression(QStringLiteral("captureFile")),
              QStringLiteral("\"Processed_a\"\"b\""));
    EXPECT_FALSE(ShotInfo::Columns::shotName.isDynamic);
    EXPECT_TRUE(ShotInfo::Columns::status.isDynamic);
    EXPECT_TRUE(ShotInfo::Columns::captureFileFileSizeSum.isDynamic);
    EXPECT_EQ(qHash(ShotInfo::Columns::shotName), qHash(ShotInfo::Columns::named(QStringLiteral("name"))));
}

TEST(ShotInfo, RequestCountsPerShot) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        const auto patterns = fixture(db, {QStringLiteral("JPEG"), QStringLiteral("Web \"small\"")});
        addOutput(db, QStringLiteral("a.jpg"), 1, patterns[0], true);
        addOutput(db, QStringLiteral("b.jpg"), 2, patterns[0], true);
        addOutput(db, QStringLiteral("a.web"), 1, patterns[1], true);
        addOutput(db, QStringLiteral("b.web"), 2, patterns[1], false);
        addOutput(db, QStringLiteral("c.jpg"), 3, patterns[0], true);
        const auto infos = ShotInfo::request(patterns).order(QStringLiteral("id")).fetchAll(db);
        ASSERT_EQ(infos.size(), 2u);
        const ShotInfo& shot = infos[0];
        EXPECT_EQ(shot.shot.name, QStringLiteral("S"));
        EXPECT_EQ(shot.id(), 1);
        EXPECT_EQ(shot.captureFileCount, 2);
        EXPECT_EQ(shot.captureFileFileSizeSum, 30);
        EXPECT_EQ(shot.ratedFiles, 1);
        EXPECT_EQ(shot.taggedFiles, 1);
        EXPECT_EQ(shot.outputCounts, (std::map<QString, std::int64_t>{{QStringLiteral("JPEG"), 2},
                                                                      {QStringLiteral("Web \"small\""), 1}}));
        EXPECT_EQ(shot.outputFileCount(), 3);
        EXPECT_FLOAT_EQ(shot.ratedPercent(), 0.5f);
        const ShotInfo& empty = infos[1];
        EXPECT_EQ(empty.captureFileCount, 0);
        EXPECT_EQ(empty.captureFileFileSizeSum, 0);
        EXPECT_TRUE(std::isnan(empty.ratedPercent()));
        EXPECT_TRUE(std::isnan(empty.taggedPercent()));
    });
}

// Trace: 100.0 reads as 100, absent ratedFiles and taggedFiles read as 0, and only A and B count
// as outputs, giving 7 in total. In the second row 2.9 truncates to 2, and 1 of 4 rated gives
// 0.25.
TEST(ShotInfo, RowReading) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('S', 1025)"));
        const auto read = [&](const QString& extra) {
            return ShotInfo::fromRow(
                *db.fetchOne(QStringLiteral("SELECT shotlist.*, %1 FROM shotlist").arg(extra)));
        };
        const ShotInfo plain = read(QStringLiteral("4 AS captureFileCount, 100.0 AS captureFileFileSizeSum, "
                                                   "3 AS Processed_A, 4 AS Processed_B, NULL AS Processed_C, "
                                                   "9 AS processed_D"));
        EXPECT_EQ(plain.shot.status.rawValue, 1025);
        EXPECT_EQ(plain.captureFileFileSizeSum, 100);
        EXPECT_EQ(plain.ratedFiles, 0);
        EXPECT_EQ(plain.taggedFiles, 0);
        EXPECT_EQ(plain.outputCounts,
                  (std::map<QString, std::int64_t>{{QStringLiteral("A"), 3}, {QStringLiteral("B"), 4}}));
        EXPECT_EQ(plain.outputFileCount(), 7);
        const ShotInfo rated =
            read(QStringLiteral("4 AS captureFileCount, 0 AS captureFileFileSizeSum, 1 AS ratedFiles, "
                                "2.9 AS taggedFiles"));
        EXPECT_FLOAT_EQ(rated.ratedPercent(), 0.25f);
        EXPECT_EQ(rated.taggedFiles, 2);
        // A missing captureFileFileSizeSum, or a NULL captureFileCount, is rejected with
        // RowDecodingError instead of defaulting.
        EXPECT_THROW(read(QStringLiteral("4 AS captureFileCount")), RowDecodingError);
        EXPECT_THROW(read(QStringLiteral("NULL AS captureFileCount, 0 AS captureFileFileSizeSum")),
                     RowDecodingError);
    });
}
