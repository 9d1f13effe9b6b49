/*
 * Tests the record types that query results decode into: colour tag and star rating counts,
 * CaptureFileInfo column lookup, shot comparators and the SQL ordering terms they produce, default
 * sort orders, shot status group keys, and the unique-name helpers for shots and matching
 * patterns. Most tests build values directly. The unique-name tests call the helpers inside a
 * write on a QueryFixture database, so names are checked against real rows.
 */
#include "app/data/editing/UniqueName.h"
#include "app/data/queries/CaptureFileInfo.h"
#include "app/data/queries/ColorTagCounts.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/StarRatingCounts.h"
#include "app/data/tests/Printers.h"
#include "app/data/tests/QueryFixture.h"
#include "platform/sql/DatabaseError.h"

#include <QHash>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Tessery;
using namespace Keelstone;
using Platform::Sql::Database;

namespace {

// Pairs values with column names by position and shares the name list through a shared pointer, as
// Row's constructor takes it.
Platform::Sql::Row row(const QStringList& columns, std::vector<Platform::Sql::DatabaseValue> values) {
    return Platform::Sql::Row(std::make_shared<const QStringList>(columns), std::move(values));
}

// Counts with no files must give a share of 0 rather than dividing by a zero total.
TEST(QueryRecords, NoFilesGiveZeroCountsAndZeroShares) {
    EXPECT_EQ(ColorTagCounts().total(), 0);
    EXPECT_EQ(ColorTagCounts().percentTagged(), 0.0F);
    EXPECT_EQ(StarRatingCounts().total(), 0);
    EXPECT_EQ(StarRatingCounts().percentRated(), 0.0F);
}

// The first argument, 5 here, counts untagged files: it enters total but not percentTagged.
// chartData still lists all seven colours from red to purple, each with the value 0.
TEST(QueryRecords, UntaggedFilesGiveSevenZeroPoints) {
    const ColorTagCounts counts(5, 0, 0, 0, 0, 0, 0, 0);
    const auto data = counts.chartData();
    ASSERT_EQ(data.size(), 7U);
    EXPECT_EQ(data.front().key, ColorTag::red);
    EXPECT_EQ(data.back().key, ColorTag::purple);
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](const auto& point) { return point.value == 0; }));
    EXPECT_EQ(counts.percentTagged(), 0.0F);
    EXPECT_EQ(counts.total(), 5);
}

// Four files with one unrated give 3 rated and a share of 3 / 4 = 0.75. starRating maps 5 to a
// value and returns nullopt for 6.
TEST(QueryRecords, RatingShares) {
    StarRatingCounts counts;
    counts.zero = 1;
    counts.one = 1;
    counts.three = 1;
    counts.five = 1;
    EXPECT_EQ(counts.total(), 4);
    EXPECT_EQ(counts.totalRated(), 3);
    EXPECT_FLOAT_EQ(counts.percentRated(), 0.75F);
    EXPECT_FALSE(starRating(6).has_value());
    EXPECT_EQ(starRating(5), StarRating::five);
}

// A NULL in any colour column, here yellow at index 3, makes decoding throw rather than read as
// zero.
TEST(QueryRecords, ColorCountsNeedEveryColumn) {
    const QStringList columns{"none", "red", "orange", "yellow", "green", "blue", "pink", "purple"};
    std::vector<Platform::Sql::DatabaseValue> values(8, Platform::Sql::DatabaseValue(std::int64_t{1}));
    EXPECT_EQ(ColorTagCounts::fromRow(row(columns, values)).total(), 8);
    values[3] = Platform::Sql::DatabaseValue();
    EXPECT_THROW(ColorTagCounts::fromRow(row(columns, values)), Platform::Sql::RowDecodingError);
}

// Columns missing from the row leave optional fields such as name empty. dragText still gives
// "b.IIQ", the last path component of "a/b.IIQ".
TEST(QueryRecords, CaptureFileInfoColumnsAndMissingNames) {
    EXPECT_EQ(CaptureFileInfo::columnName(CaptureFileInfo::Columns::shotListID),
              QStringLiteral("shotlistId"));
    EXPECT_EQ(CaptureFileInfo::column(QStringLiteral("nickname")), CaptureFileInfo::Columns::nickname);
    EXPECT_FALSE(CaptureFileInfo::column(QStringLiteral("exposureISO")).has_value());
    const auto info = CaptureFileInfo::fromRow(
        row({"id", "path", "fileSize", "starRating", "colorTag"},
            {std::int64_t{1}, QStringLiteral("a/b.IIQ"), std::int64_t{3}, std::int64_t{0}, std::int64_t{0}}));
    EXPECT_FALSE(info.name.has_value());
    EXPECT_EQ(info.dragText(), QStringLiteral("b.IIQ"));
}

// A stable sort with this comparator must leave 5, 1, 9 in place, so it treats these records as
// equal. Equality and qHash depend on both the column and the order.
TEST(QueryRecords, ComparatorsOrderRequestsOnly) {
    const ShotInfoComparator comparator{ShotInfo::Columns::captureFileCount, SortOrder::reverse};
    std::vector<ShotInfo> infos(3);
    infos[0].captureFileCount = 5;
    infos[1].captureFileCount = 1;
    infos[2].captureFileCount = 9;
    const auto before = infos;
    std::stable_sort(infos.begin(), infos.end(),
                     [&](const ShotInfo& a, const ShotInfo& b) { return comparator(a, b) < 0; });
    EXPECT_EQ(infos, before);
    EXPECT_EQ(comparator, (ShotInfoComparator{ShotInfo::Columns::captureFileCount, SortOrder::reverse}));
    EXPECT_NE(comparator, (ShotInfoComparator{ShotInfo::Columns::captureFileCount, SortOrder::forward}));
    EXPECT_EQ(qHash(comparator),
              qHash(ShotInfoComparator{ShotInfo::Columns::captureFileCount, SortOrder::reverse}));
}

// Output column names become double-quoted SQL identifiers with inner quotes doubled, so Web
// "JPEG" turns into "Processed_Web ""JPEG""". Status terms are also qualified with the table name.
// An empty comparator list gives an empty string.
TEST(QueryRecords, OrderingTerms) {
    EXPECT_EQ(
        ShotInfoComparator{ShotInfo::Columns::output(QStringLiteral("Web JPEG"))}.orderingTerm("shotlist"),
        QStringLiteral("\"Processed_Web JPEG\" COLLATE \"localizedStandardCompare\" ASC"));
    EXPECT_EQ(ShotInfoComparator{ShotInfo::Columns::output(QStringLiteral("Web \"JPEG\""))}.orderingTerm(
                  "shotlist"),
              QStringLiteral("\"Processed_Web \"\"JPEG\"\"\" COLLATE \"localizedStandardCompare\" ASC"));
    EXPECT_EQ(orderingTerms(captureFileStatusDefaultSortOrder(), QStringLiteral("captureFile")),
              QStringLiteral("\"captureFile\".\"path\" COLLATE \"localizedStandardCompare\" ASC, "
                             "\"captureFile\".\"colorTag\" COLLATE \"localizedStandardCompare\" DESC, "
                             "\"captureFile\".\"starRating\" COLLATE \"localizedStandardCompare\" DESC, "
                             "\"captureFile\".\"fileSize\" COLLATE \"localizedStandardCompare\" ASC"));
    EXPECT_TRUE(orderingTerms(std::vector<ShotInfoComparator>{}, QStringLiteral("shotlist")).isEmpty());
}

// The default shot order has seven forward entries. Index 2 is a fixed column and index 3 a
// dynamic one.
TEST(QueryRecords, DefaultShotOrder) {
    const auto order = shotInfoDefaultSortOrder();
    ASSERT_EQ(order.size(), 7U);
    EXPECT_EQ(order[0].column, ShotInfo::Columns::shotName);
    EXPECT_FALSE(order[2].column.isDynamic);
    EXPECT_TRUE(order[3].column.isDynamic);
    EXPECT_EQ(order[6].column, ShotInfo::Columns::taggedFiles);
    EXPECT_TRUE(
        std::all_of(order.begin(), order.end(), [](const auto& c) { return c.order == SortOrder::forward; }));
}

// Status 4 + 1024 is completed combined with dropped, as in the fixture's Dropped shot. The group
// key starts with "1024" and the unit separator, so the dropped value leads the key.
TEST(QueryRecords, StatusGroupKeyOfADroppedCompletedShot) {
    ShotQuery::ShotCount count;
    count.shot.status = ShotStatus(4 + 1024);
    EXPECT_TRUE(count.statusGroupKey().startsWith(QStringLiteral("1024\x1f")));
}

// name labels the generated test, and existing lists the shot rows inserted before uniqueShotName
// is called.
struct ShotNameCase {
    const char* name;
    QString base;
    QStringList existing;
    QString expected;
};

// Prints only the case label, which keeps parameter dumps in failure output short.
void PrintTo(const ShotNameCase& c, std::ostream* out) {
    *out << c.name;
}

class UniqueShotNames : public ::testing::TestWithParam<ShotNameCase> {};

// The fixture's shots are deleted first so that only the case's own names occupy the table.
TEST_P(UniqueShotNames, InTheShotTable) {
    QueryTesting::QueryFixture fixture;
    fixture.run(QStringLiteral("DELETE FROM shotlist"));
    const QString result = fixture.document->write([&](Database& db) {
        for (const QString& name : GetParam().existing) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES (?)"), {name});
        }
        return uniqueShotName(GetParam().base, db);
    });
    EXPECT_EQ(result, GetParam().expected);
}

// "gap" takes the first free number, 2 before 3. "asciiCase" shows that "new shot 2" does not take
// "New Shot 2". The percent and underscore cases show that % and _ match only themselves, so
// "500", "500 2" and "axb" do not block "50%", "50% 2" or "a_b".
INSTANTIATE_TEST_SUITE_P(
    Names, UniqueShotNames,
    ::testing::Values(ShotNameCase{"empty", "New Shot", {}, "New Shot"},
                      ShotNameCase{"taken", "New Shot", {"New Shot"}, "New Shot 2"},
                      ShotNameCase{"gap", "New Shot", {"New Shot", "New Shot 3"}, "New Shot 2"},
                      ShotNameCase{"longer", "New Shot", {"New Shots"}, "New Shot 2"},
                      ShotNameCase{"asciiCase", "New Shot", {"New Shot", "new shot 2"}, "New Shot 2"},
                      ShotNameCase{"percentOwnFamily", "50%", {"500", "50x 2"}, "50%"},
                      ShotNameCase{"percentTaken", "50%", {"50%", "500 2"}, "50% 2"},
                      ShotNameCase{"underscore", "a_b", {"axb"}, "a_b"}),
    [](const ::testing::TestParamInfo<ShotNameCase>& info) { return std::string(info.param.name); });

// An existing "New Pattern" row makes the helper return the first numbered name, "New Pattern 2".
TEST(UniqueNames, MatchingPatternTable) {
    QueryTesting::QueryFixture fixture;
    const QString name = fixture.document->write([](Database& db) {
        db.execute(QStringLiteral(
            "INSERT INTO matchingPattern (name, pattern, isOutput) VALUES ('New Pattern', '', 1)"));
        return uniqueMatchingPatternName(QStringLiteral("New Pattern"), db);
    });
    EXPECT_EQ(name, QStringLiteral("New Pattern 2"));
}

} // namespace
