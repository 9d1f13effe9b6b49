#include "app/data/queries/CaptureFileQueries.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/data/tests/CaptureFileChangeSteps.h"
#include "app/data/tests/QueryFixture.h"
#include "platform/testing/TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Tessery;
using namespace Tessery::QueryTesting;
using Platform::Sql::Database;

namespace {

// Observed, each of them follows commits through its refresher, not by fetching again.
static_assert(RefreshedQuery<CaptureFileTotalsQuery>);
static_assert(RefreshedQuery<CaptureFileUnassignedShotCount>);
static_assert(RefreshedQuery<ShotQuery>);
static_assert(RefreshedQuery<ShotlistCountsQuery>);
static_assert(RefreshedQuery<OutputFileFileCountQuery>);
static_assert(RefreshedQuery<CaptureFileMissingOutputCount>);

// The file steps, then shot steps: the sidebar and the status counts follow those
// that keep the shots' order and statuses without a full fetch, the others with one.
struct Step {
    const char* what;
    std::function<void(Database&, const QueryFixture&)> run;
    // Whether every count refresher follows it alone.
    bool filesOnly;
};

std::vector<Step> steps() {
    std::vector<Step> all;
    for (const FileChangeStep& step : fileChangeSteps()) {
        // Deleting a shot takes its row away: the sidebar reads every shot again.
        all.push_back({step.what, step.run, std::string_view(step.what) != "a shot with files deleted"});
    }
    const auto shotStep = [&](const char* what, const char* statement, bool filesOnly) {
        all.push_back({what,
                       [statement](Database& db, const QueryFixture& f) { sql(db, statement, {f.look2}); },
                       filesOnly});
    };
    // Every new capture writes its shot's status, mostly as it was.
    shotStep("a status written as it was", "UPDATE shotlist SET status = status WHERE id = ?", true);
    shotStep("a status changed", "UPDATE shotlist SET status = 4 WHERE id = ?", false);
    shotStep("a set list changed", "UPDATE shotlist SET setList = 'Day 2' WHERE id = ?", false);
    shotStep("a shot renamed", "UPDATE shotlist SET name = 'Aa' WHERE id = ?", false);
    shotStep("a new shot", "INSERT INTO shotlist (name, status) SELECT 'Look 3', 1 WHERE ? > 0", false);
    shotStep(
        "a new file of the new shot",
        "INSERT INTO captureFile (path, fileSize, colorTag, shotlistId) SELECT 'Look 3/N_1.IIQ', 7, 2, id "
        "FROM shotlist WHERE name = 'Look 3' AND ? > 0",
        true);
    return all;
}

// Calls `check` with each counting query the windows observe and a name for it.
template <typename Check>
void forEachCountQuery(const QueryFixture& f, Check&& check) {
    const std::vector<std::pair<const char*, ShotIDs>> scopes{
        {"every file", {}},
        {"one shot", {f.look2}},
        {"two shots", {f.look2, f.look10}},
        {"an absent id", {std::nullopt}},
    };
    for (const auto& [name, shots] : scopes) {
        SCOPED_TRACE(name);
        check("inspector figures", CaptureFileTotalsQuery{shots});
    }
    check("unassigned count", CaptureFileUnassignedShotCount{});
    check("missing-output count", CaptureFileMissingOutputCount{});
    check("every output", OutputFileFileCountQuery{});
    check("a pattern's existing outputs", OutputFileFileCountQuery{std::nullopt, f.jpeg, true});
    check("a shot's existing outputs of a pattern", OutputFileFileCountQuery{f.look2, f.jpeg, true});
    check("a shot's outputs", OutputFileFileCountQuery{f.look2, std::nullopt, false});
    check("sidebar shots", ShotQuery{});
    check("shot counts", ShotlistCountsQuery{});
}

// Each refresher, given the rows each step's commit changed, gives what a full fetch
// gives, and follows the steps that touch files alone without falling back to one.
TEST(CountRefresh, RowChangesGiveTheValueOfAFullFetch) {
    const QTemporaryDir folder;
    int documents = 0;
    const auto check = [&](const char* name, const auto& query) {
        SCOPED_TRACE(name);
        using Query = std::decay_t<decltype(query)>;
        QueryFixture fixture(folder.filePath(QStringLiteral("%1.shotlist").arg(++documents)));
        typename Query::Refresher refresher(query);
        std::vector<Platform::Sql::RowChange> changes;
        // The value given last, as a view still holds it while the next is made (it may
        // share its rows with the refresher), and a fetch of its own to compare it with.
        std::optional<typename Query::Value> held;
        std::optional<typename Query::Value> asGiven;
        fixture.document->write([&](Database& db) {
            QueryFixture::recordRowChanges(db, Query::Refresher::followedRows(), changes);
            held = refresher.fetch(db);
            asGiven = query.fetch(db);
        });
        for (const Step& step : steps()) {
            SCOPED_TRACE(step.what);
            changes.clear();
            fixture.document->write([&](Database& db) { step.run(db, fixture); });
            const auto [refreshed, full] = fixture.document->read([&](Database& db) {
                return std::make_pair(refresher.refresh(db, changes), query.fetch(db));
            });
            // The refresh left the value given before as it was.
            EXPECT_EQ(*held, *asGiven);
            if (step.filesOnly) {
                ASSERT_TRUE(refreshed.has_value());
            }
            if (refreshed) {
                EXPECT_EQ(*refreshed, full);
                held = *refreshed;
            } else {
                // As the observation does: the next refresh starts from a full fetch.
                held = fixture.document->read([&](Database& db) { return refresher.fetch(db); });
            }
            asGiven = full;
        }
    };
    const QueryFixture names;
    forEachCountQuery(names, [&](const char* name, const auto& query) {
        // The fixture's ids are the same in every document it makes.
        check(name, query);
    });
}

// The status counts follow statuses that changed by reading those shots alone, one
// commit or several at a time; a shot that came or went leads to a full fetch. The
// counts are the statuses' own, whatever a view of the file's says.
TEST(CountRefresh, StatusCountsFollowChangedStatusesWithoutAFullFetch) {
    struct Case {
        const char* what;
        std::vector<const char*> commits;
        bool refreshed;
    };
    const std::vector<Case> cases{
        {"one status", {"UPDATE shotlist SET status = 4 WHERE name = 'Look 2'"}, true},
        {"a shot dropped", {"UPDATE shotlist SET status = 1025 WHERE name = 'Look 10'"}, true},
        {"a shot taken back", {"UPDATE shotlist SET status = 4 WHERE name = 'Dropped'"}, true},
        {"a status counted in the total alone",
         {"UPDATE shotlist SET status = 3 WHERE name = 'Empty'"},
         true},
        {"every status", {"UPDATE shotlist SET status = 0"}, true},
        {"two commits",
         {"UPDATE shotlist SET status = 2 WHERE name = 'Empty'",
          "UPDATE shotlist SET status = 1 WHERE name = 'Empty'"},
         true},
        {"a new shot", {"INSERT INTO shotlist (name, status) VALUES ('Look 3', 1)"}, false},
        {"a shot deleted", {"DELETE FROM shotlist WHERE name = 'Look 10'"}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const QueryFixture fixture;
        ShotlistCountsRefresher refresher(ShotlistCountsQuery{});
        std::vector<Platform::Sql::RowChange> changes;
        fixture.document->write([&](Database& db) {
            QueryFixture::recordRowChanges(db, ShotlistCountsRefresher::followedRows(), changes);
            refresher.fetch(db);
        });
        for (const char* statement : row.commits) {
            fixture.document->write([&](Database& db) { sql(db, statement); });
        }
        const auto [refreshed, full] = fixture.document->read([&](Database& db) {
            return std::make_pair(refresher.refresh(db, changes), ShotlistCountsQuery{}.fetch(db));
        });
        ASSERT_EQ(refreshed.has_value(), row.refreshed);
        if (refreshed) {
            EXPECT_EQ(*refreshed, full);
        }
    }

    const QueryFixture fixture;
    ShotlistCountsRefresher refresher(ShotlistCountsQuery{});
    std::vector<Platform::Sql::RowChange> changes;
    fixture.document->write([&](Database& db) {
        sql(db, "DROP VIEW shotlistCounts");
        sql(db, "CREATE VIEW shotlistCounts AS SELECT 9 AS shotTotal, 0 AS notShotCount, 0 AS shotCount, "
                "0 AS inProgressCount, 0 AS completedCount, 0 AS droppedCount");
    });
    fixture.document->write([&](Database& db) {
        QueryFixture::recordRowChanges(db, ShotlistCountsRefresher::followedRows(), changes);
        refresher.fetch(db);
    });
    const Keelstone::ShotlistCounts before =
        fixture.document->read([&](Database& db) { return ShotlistCountsQuery{}.fetch(db); });
    EXPECT_NE(before.shotTotal, 9);
    fixture.document->write([&](Database& db) { sql(db, "UPDATE shotlist SET status = 4"); });
    const auto [refreshed, full] = fixture.document->read([&](Database& db) {
        return std::make_pair(refresher.refresh(db, changes), ShotlistCountsQuery{}.fetch(db));
    });
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(*refreshed, full);
    EXPECT_EQ(full.completedCount, before.shotTotal + before.droppedCount);
}

// Observed on a document file, every commit's value equals a full fetch, a rolled
// back write before each step included.
TEST(CountRefresh, ObservedValuesEqualAFullFetchAfterEveryCommit) {
    const QTemporaryDir folder;
    int documents = 0;
    const QueryFixture names;
    forEachCountQuery(names, [&](const char* name, const auto& query) {
        SCOPED_TRACE(name);
        using Query = std::decay_t<decltype(query)>;
        QueryFixture fixture(folder.filePath(QStringLiteral("%1.shotlist").arg(++documents)));
        QueryObserver<Query> observer(*fixture.document);
        observer.setQuery(query);
        ASSERT_TRUE(::Testing::waitUntil([&] { return observer.deliveries() == 1; }));
        for (const Step& step : steps()) {
            SCOPED_TRACE(step.what);
            // A write that fails leaves nothing for the next value to show.
            EXPECT_ANY_THROW(fixture.document->write([&](Database& db) {
                sql(db, "UPDATE captureFile SET shotlistId = NULL, fileSize = fileSize + 1");
                sql(db, "UPDATE shotlist SET status = 1");
                sql(db, "SELECT no_such_function()");
            }));
            fixture.document->write([&](Database& db) { step.run(db, fixture); });
            const auto full = fixture.document->read([&](Database& db) { return query.fetch(db); });
            ASSERT_TRUE(::Testing::waitUntil([&] { return observer.value() == full; }));
        }
    });
}

} // namespace
