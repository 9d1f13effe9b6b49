#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/QueryObserver.h"
#include "app/data/tests/CaptureFileChangeSteps.h"
#include "app/data/tests/QueryFixture.h"
#include "app/views/tables/ShotFilesModel.h"
#include "platform/testing/ModelTesting.h"
#include "platform/testing/TestEnvironment.h"

#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace Tessery;
using namespace Tessery::QueryTesting;
using Platform::Sql::Database;

namespace {

std::set<std::int64_t> selectedIDs(const QTableView& view, const ShotFilesModel& model) {
    std::set<std::int64_t> ids;
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) {
        ids.insert(model.row(index.row()).id());
    }
    return ids;
}

int rowsIn(const QSignalSpy& spy) {
    int rows = 0;
    for (const auto& arguments : spy) {
        rows += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
    }
    return rows;
}

// A table fed by the observed files query, as the file views feed theirs, checking
// each delivery: the model holds the delivered rows, a delivery that follows the one
// before touches only the rows its edit names (no reset, no layout change), and the
// selected rows stay selected, moved ones included.
struct ObservedTable {
    explicit ObservedTable(Platform::Sql::DatabaseQueue& queue)
        : observer(queue) {
        model.setOutputPatterns({QStringLiteral("JPEG"), QStringLiteral("Web \"JPEG\"")});
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::MultiSelection);
        observer.onChange = [this](const CaptureFileShotQuery::Value& rows) { apply(rows); };
    }

    void apply(const CaptureFileShotQuery::Value& rows) {
        const bool follows = rows.edit() && rows.edit()->from == applied;
        std::set<std::int64_t> expectedSelection;
        const std::set<std::int64_t> selected = selectedIDs(view, model);
        for (const auto& row : rows) {
            if (selected.contains(row.id())) {
                expectedSelection.insert(row.id());
            }
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        const bool whole = !follows && rows.version() != applied;
        model.setRows(rows);
        applied = rows.version();
        wholeLists += whole ? 1 : 0;
        EXPECT_EQ(model.rows().toVector(), rows.toVector());
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(selectedIDs(view, model), expectedSelection);
        if (follows) {
            EXPECT_EQ(layouts.count(), 0);
            EXPECT_EQ(rowsIn(inserts), static_cast<int>(rows.edit()->inserted.size()));
            EXPECT_EQ(rowsIn(removals), static_cast<int>(rows.edit()->removed.size()));
        }
    }

    ::Testing::CheckedModel<ShotFilesModel> model;
    QTableView view;
    QueryObserver<CaptureFileShotQuery> observer;
    std::uint64_t applied = 0;
    // Deliveries that were not edits of the list before.
    int wholeLists = 0;
};

// Observed, every commit's table equals a full fetch, pattern changes (which no
// refresh follows) and a rolled-back write included.
TEST(ShotFilesModelRefresh, TheTableFollowsEveryCommitByItsEdits) {
    std::vector<FileChangeStep> steps = fileChangeSteps();
    steps.insert(steps.begin() + 4, {"an output pattern renamed", [](Database& db, const auto& f) {
                                         sql(db, "UPDATE matchingPattern SET name = 'Web' WHERE id = ?",
                                             {f.web});
                                     }});
    steps.insert(steps.begin() + 9,
                 {"the pattern's name back", [](Database& db, const auto& f) {
                      sql(db, "UPDATE matchingPattern SET name = 'Web \"JPEG\"' WHERE id = ?", {f.web});
                  }});
    const QTemporaryDir folder;
    const std::size_t queryCount = fileTableQueries(0).size();
    for (std::size_t index = 0; index < queryCount; ++index) {
        QueryFixture fixture(folder.filePath(QStringLiteral("%1.shotlist").arg(index)));
        const CaptureFileShotQuery query = fileTableQueries(fixture.look2)[index];
        SCOPED_TRACE(index);
        ObservedTable table(*fixture.document);
        table.observer.setQuery(query);
        ASSERT_TRUE(::Testing::waitUntil([&] { return table.observer.deliveries() == 1; }));
        table.view.selectAll();
        for (const FileChangeStep& step : steps) {
            SCOPED_TRACE(step.what);
            // A write that fails leaves nothing for the next value to show.
            EXPECT_ANY_THROW(fixture.document->write([&](Database& db) {
                sql(db, "UPDATE captureFile SET starRating = 9");
                sql(db, "SELECT no_such_function()");
            }));
            const int before = table.observer.deliveries();
            fixture.document->write([&](Database& db) { step.run(db, fixture); });
            ASSERT_TRUE(::Testing::waitUntil([&] { return table.observer.deliveries() > before; }));
            const auto full = fixture.document->read([&](Database& db) { return query.fetch(db); });
            ASSERT_TRUE(::Testing::waitUntil([&] { return table.model.rows() == full; }));
        }
        // Only the first list and the pattern changes came whole.
        EXPECT_EQ(table.wholeLists, 3);
    }
}

} // namespace
