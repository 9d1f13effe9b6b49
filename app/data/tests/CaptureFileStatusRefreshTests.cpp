/*
 * Checks that CaptureFileStatusRefresher, given only the rows each commit changed, keeps a file
 * list equal to a fresh CaptureFileShotQuery fetch. It does so for every query of fileTableQueries
 * across every step of fileChangeSteps. Each query runs against its own document file in one
 * temporary folder, so one query's steps never carry into the next.
 */
#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/tests/CaptureFileChangeSteps.h"
#include "app/data/tests/QueryFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Tessery;
using namespace Tessery::QueryTesting;
using Platform::Sql::Database;

namespace {

// Builds the trace label for a query, such as "one shot's files, missing output", followed by each
// sort column and its direction.
std::string describe(const CaptureFileShotQuery& query) {
    std::string text = query.shotID ? "one shot's files" : "all files";
    if (query.missingOutputOnly) {
        text += ", missing output";
    }
    for (const auto& comparator : query.sortOrder) {
        text += ", " + comparator.column.name.toStdString() +
                (comparator.order == SortOrder::forward ? " up" : " down");
    }
    return text;
}

// The refresher given the rows each step's commit changed gives what a full fetch
// gives, without falling back to one, and says how it got there from the list before.
TEST(CaptureFileStatusRefresh, RowChangesGiveTheRowsOfAFullFetch) {
    const QTemporaryDir folder;
    // Only counts the queries; each pass rebuilds the list with its own fixture's look2 id.
    const std::size_t queryCount = fileTableQueries(0).size();
    for (std::size_t index = 0; index < queryCount; ++index) {
        QueryFixture fixture(folder.filePath(QStringLiteral("%1.shotlist").arg(index)));
        const CaptureFileShotQuery query = fileTableQueries(fixture.look2)[index];
        SCOPED_TRACE(describe(query));
        CaptureFileStatusRefresher refresher(query);
        std::vector<Platform::Sql::RowChange> changes;
        // The first fetch runs in the same write that starts recording, so the recorded changes
        // begin where the first value stands.
        CaptureFileShotQuery::Value last = fixture.document->write([&](Database& db) {
            QueryTesting::QueryFixture::recordRowChanges(db, CaptureFileStatusRefresher::followedRows(),
                                                         changes);
            return refresher.fetch(db);
        });
        for (const FileChangeStep& step : fileChangeSteps()) {
            SCOPED_TRACE(step.what);
            // Cleared so that the refresh sees only the rows of this step's commit.
            changes.clear();
            fixture.document->write([&](Database& db) { step.run(db, fixture); });
            // The refresh and the full fetch share one read, so both see the same committed state.
            const auto [refreshed, full] = fixture.document->read([&](Database& db) {
                return std::make_pair(refresher.refresh(db, changes), query.fetch(db));
            });
            ASSERT_TRUE(refreshed.has_value());
            EXPECT_EQ(refreshed->toVector(), full.toVector());
            // A list that changed says from which one; an unchanged one is the same list.
            if (*refreshed == last) {
                EXPECT_EQ(refreshed->version(), last.version());
            } else {
                ASSERT_NE(refreshed->edit(), nullptr);
                EXPECT_EQ(refreshed->edit()->from, last.version());
            }
            last = *refreshed;
        }
    }
}

} // namespace
