#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/QueryObserver.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/data/tests/CaptureFileChangeSteps.h"
#include "app/data/tests/Printers.h"
#include "app/data/tests/QueryFixture.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace Tessery;
using namespace Keelstone;
using Platform::Sql::Database;

namespace {

using Step = QueryTesting::FileChangeStep;
using QueryTesting::sql;

// The file and output changes every refresher follows, then the shots' own: renames,
// statuses, new and tied shots and deletions; each is one commit that a refresh handles
// alone.
const std::vector<Step>& rowSteps() {
    static const std::vector<Step> steps = [] {
        std::vector<Step> all = QueryTesting::fileChangeSteps();
        const std::vector<Step> shotSteps{
            {"a file reassigned to an empty shot",
             [](Database& db, const auto& f) {
                 sql(db, "UPDATE captureFile SET shotlistId = ? WHERE path = 'Look 2/C_1.IIQ'", {f.empty});
             }},
            {"a shot renamed past others",
             [](Database& db, const auto& f) {
                 sql(db, "UPDATE shotlist SET name = 'Look 1' WHERE id = ?", {f.empty});
             }},
            {"a status changed",
             [](Database& db, const auto& f) {
                 sql(db, "UPDATE shotlist SET status = 1 WHERE id = ?", {f.look2});
             }},
            {"a new shot",
             [](Database& db, const auto&) {
                 sql(db, "INSERT INTO shotlist (name, status) VALUES ('Look 3', 1)");
             }},
            {"a shot tied with another under some orders",
             [](Database& db, const auto&) {
                 sql(db, "INSERT INTO shotlist (name, status) VALUES ('Look 30', 1)");
             }},
            {"every file reassigned at once",
             [](Database& db, const auto& f) {
                 sql(db, "UPDATE captureFile SET shotlistId = ?", {f.look10});
             }},
            {"a shot with files deleted",
             [](Database& db, const auto& f) { sql(db, "DELETE FROM shotlist WHERE id = ?", {f.look10}); }},
            {"several changes in one transaction",
             [](Database& db, const auto& f) {
                 sql(db, "INSERT INTO captureFile (path, fileSize, shotlistId) VALUES ('x/1.IIQ', 3, ?)",
                     {f.look2});
                 sql(db, "UPDATE shotlist SET nickname = 'N' WHERE id = ?", {f.empty});
                 sql(db, "DELETE FROM shotlist WHERE name = 'Look 3'");
             }},
        };
        all.insert(all.end(), shotSteps.begin(), shotSteps.end());
        return all;
    }();
    return steps;
}

// Sort orders with and without ties, over table and result columns.
std::vector<std::vector<ShotInfoComparator>> sortOrders() {
    return {shotInfoDefaultSortOrder(),
            {},
            {{ShotInfo::Columns::status, SortOrder::reverse}},
            {{ShotInfo::Columns::captureFileCount, SortOrder::forward}},
            {{ShotInfo::Columns::output(QStringLiteral("JPEG")), SortOrder::reverse},
             {ShotInfo::Columns::nickname, SortOrder::forward}}};
}

// The refresher given the rows each step's commit changed gives what a full fetch
// gives, without falling back to one, as an edit of the rows before (or those rows
// themselves), so that the table applies the changed rows alone.
TEST(ShotInfoRefresh, RowChangesGiveTheRowsOfAFullFetch) {
    for (const auto& sortOrder : sortOrders()) {
        QueryTesting::QueryFixture fixture;
        const ShotInfoQuery query{sortOrder};
        ShotInfoRefresher refresher(query);
        std::vector<Platform::Sql::RowChange> changes;
        std::uint64_t version = 0;
        fixture.document->write([&](Database& db) {
            QueryTesting::QueryFixture::recordRowChanges(db, ShotInfoRefresher::followedRows(), changes);
            version = refresher.fetch(db).version();
        });
        for (const Step& step : rowSteps()) {
            SCOPED_TRACE(step.what);
            changes.clear();
            fixture.document->write([&](Database& db) { step.run(db, fixture); });
            const auto [refreshed, full] = fixture.document->read([&](Database& db) {
                return std::make_pair(refresher.refresh(db, changes), query.fetch(db));
            });
            ASSERT_TRUE(refreshed.has_value());
            EXPECT_EQ(*refreshed, full);
            const RowEdit* edit = refreshed->edit();
            EXPECT_TRUE(refreshed->version() == version || (edit && edit->from == version));
            version = refreshed->version();
        }
    }
}

// Observed, every commit's value equals a full fetch, pattern changes (which no
// refresh can follow) and a rolled back write included.
TEST(ShotInfoRefresh, ObservedValuesEqualAFullFetchAfterEveryCommit) {
    std::vector<Step> steps = rowSteps();
    steps.insert(steps.begin() + 3,
                 {"an output pattern added", [](Database& db, const auto& f) {
                      sql(db, "INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) VALUES "
                              "('TIFF', '{Filename}', 1, 0)");
                      sql(db,
                          "INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) "
                          "VALUES ('t/A_1.tif', 1, ?, last_insert_rowid())",
                          {f.a1});
                  }});
    steps.insert(steps.begin() + 7, {"an output pattern renamed", [](Database& db, const auto& f) {
                                         sql(db, "UPDATE matchingPattern SET name = 'Web' WHERE id = ?",
                                             {f.web});
                                     }});
    for (const auto& sortOrder : sortOrders()) {
        QueryTesting::QueryFixture fixture;
        const ShotInfoQuery query{sortOrder};
        QueryObserver<ShotInfoQuery> observer(*fixture.document);
        observer.setQuery(query);
        ASSERT_TRUE(::Testing::waitUntil([&] { return observer.deliveries() == 1; }));
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const int before = observer.deliveries();
            // A write that fails leaves nothing for the next value to show.
            EXPECT_ANY_THROW(fixture.document->write([&](Database& db) {
                sql(db, "UPDATE captureFile SET shotlistId = NULL");
                sql(db, "SELECT no_such_function()");
            }));
            fixture.document->write([&](Database& db) { step.run(db, fixture); });
            ASSERT_TRUE(::Testing::waitUntil([&] { return observer.deliveries() > before; }));
            const auto full = fixture.document->read([&](Database& db) { return query.fetch(db); });
            // Deliveries arrive in order; the last one follows the last commit.
            ASSERT_TRUE(::Testing::waitUntil([&] { return observer.value() == full; }));
        }
    }
}

} // namespace
