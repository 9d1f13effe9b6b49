/*
 * Tests KeyedRowModel, a table model whose rows are identified by a key functor, through a
 * two-column model run under Qt's model tester. Rows reach setRows in three forms: plain vectors,
 * RowSnapshot values that may carry a RowEdit, or snapshots from SortedRows::reset and splice.
 * Each test spies on the model's signals around one setRows call. It then checks which kinds of
 * change were announced, that the rows equal the delivery, and that rowOfKey maps every key to its
 * position. Further checks cover selections, current cells, editors and scroll positions that must
 * survive, and whose chunks the model holds and on which thread a replaced list is freed.
 */
#include "app/data/queries/SortedRows.h"
#include "app/views/tables/KeyedRowModel.h"
#include "app/views/tables/LongListMemory.h"
#include "platform/testing/ModelTesting.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

// The defaulted equality compares both id and value, so the EXPECT_EQ on rows() also catches a row
// whose id is right but whose value is stale.
struct Row {
    std::int64_t id;
    QString value;
    friend bool operator==(const Row&, const Row&) = default;
};

// The id is the key, so two rows with the same id are the same row to the model even when their
// values differ.
struct RowKey {
    std::int64_t operator()(const Row& row) const { return row.id; }
};

class UncheckedModel : public Tessery::KeyedRowModel<Row, RowKey> {
public:
    // Top-level indexes have two columns and valid parents have none, which keeps the model a flat
    // table for the model tester.
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        // Only the display role is answered: column 0 gives the id as a qlonglong and column 1
        // gives the value.
        return index.column() == 0 ? QVariant::fromValue<qlonglong>(row(index.row()).id)
                                   : QVariant(row(index.row()).value);
    }
};

// Every test's model is under Qt's model tester.
using Model = Testing::CheckedModel<UncheckedModel>;

// Every row gets the same value. For example, rows({1, 2}) gives {1, "v"} and {2, "v"}.
std::vector<Row> rows(std::initializer_list<std::int64_t> ids, const QString& value = QStringLiteral("v")) {
    std::vector<Row> made;
    for (const auto id : ids) {
        made.push_back({id, value});
    }
    return made;
}

// Each delivery is applied without a reset, the model ends equal to the delivery, the
// selected rows follow their ids, and only the expected kinds of change are announced.
TEST(KeyedRowModel, DeliveriesApplyAsKeyedChangesThatKeepTheSelection) {
    // The four counts are how many signals of each kind the single delivery under test must emit.
    struct Case {
        const char* name;
        std::vector<Row> before;
        std::vector<Row> after;
        int inserts;
        int removals;
        int layouts;
        int changes;
    };
    // Index 2 is id 3, so only row 3 differs from rows({1, 2, 3, 4}).
    std::vector<Row> changed = rows({1, 2, 3, 4});
    changed[2].value = QStringLiteral("new");
    // Runs count, not rows. Going from 3,4 to 1..6 inserts the runs 1,2 and 5,6, which is two
    // insert signals. Going from 1..6 to 1,4 removes 2,3 and 5,6, which is two removal signals. In
    // the mixed case, 9 is one insert, ids 1 and 3 are two separate removals, 4 before 2 is one
    // layout change, and the new values of the adjacent rows 4 and 2 come as one data change.
    const std::vector<Case> cases{
        {"same", rows({1, 2, 3}), rows({1, 2, 3}), 0, 0, 0, 0},
        {"one inserted in the middle", rows({1, 2, 4}), rows({1, 2, 3, 4}), 1, 0, 0, 0},
        {"runs inserted at both ends", rows({3, 4}), rows({1, 2, 3, 4, 5, 6}), 2, 0, 0, 0},
        {"one removed", rows({1, 2, 3, 4}), rows({1, 3, 4}), 0, 1, 0, 0},
        {"two runs removed", rows({1, 2, 3, 4, 5, 6}), rows({1, 4}), 0, 2, 0, 0},
        {"one value changed", rows({1, 2, 3, 4}), changed, 0, 0, 0, 1},
        {"reversed", rows({1, 2, 3, 4}), rows({4, 3, 2, 1}), 0, 0, 1, 0},
        {"reordered, removed, inserted and changed", rows({1, 2, 3, 4}), rows({9, 4, 2}, QStringLiteral("w")),
         1, 2, 1, 1},
        {"emptied", rows({1, 2}), {}, 0, 1, 0, 0},
        {"filled", {}, rows({1, 2}), 1, 0, 0, 0},
    };
    // A fresh model per case, so no case sees signals or state left by another.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Model model;
        model.setRows(test.before);
        QItemSelectionModel selection(&model);
        std::vector<QPersistentModelIndex> selected;
        // Every row with an even id is selected before the change, so the test can see which
        // selections follow their ids.
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.row(row).id % 2 == 0) {
                selection.select(model.index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
        // The spies are made after the first setRows, so they count only the delivery under test.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setRows(test.after);
        EXPECT_EQ(model.rows().toVector(), test.after);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(inserts.count(), test.inserts);
        EXPECT_EQ(removals.count(), test.removals);
        EXPECT_EQ(layouts.count(), test.layouts);
        EXPECT_EQ(changes.count(), test.changes);
        // Only even ids present both before and after should stay selected. A new even row is
        // never selected: in "filled" nothing is, and in the mixed case 4 and 2 are but 9 is not.
        std::set<std::int64_t> expected;
        for (const Row& row : test.after) {
            const bool wasThere = std::any_of(test.before.begin(), test.before.end(),
                                              [&](const Row& old) { return old.id == row.id; });
            if (wasThere && row.id % 2 == 0) {
                expected.insert(row.id);
            }
        }
        std::set<std::int64_t> selectedIDs;
        for (const QModelIndex& index : selection.selectedRows()) {
            selectedIDs.insert(model.row(index.row()).id);
        }
        EXPECT_EQ(selectedIDs, expected);
        // rowOfKey must be rebuilt for every row, including rows that moved, not only rows that
        // were inserted.
        for (std::size_t row = 0; row < test.after.size(); ++row) {
            EXPECT_EQ(model.rowOfKey(test.after[row].id), static_cast<int>(row));
        }
    }
}

// A snapshot's edit is replayed only on the list it was made from; from any other
// list, or when the edit does not lead to the snapshot's rows, the rows are taken
// whole, so the model always ends equal to the snapshot.
TEST(KeyedRowModel, SnapshotsApplyTheirEditOnlyWhereItFits) {
    using Snapshot = Tessery::RowSnapshot<Row>;
    // Every edit below is stamped with this snapshot's version, so each claims to start from rows
    // 1, 2, 3.
    const Snapshot first(rows({1, 2, 3}));
    const auto editFromFirst = [&](Tessery::RowEdit edit) {
        edit.from = first.version();
        return std::make_shared<const Tessery::RowEdit>(std::move(edit));
    };
    struct Case {
        const char* name;
        bool plainRowsBetween;
        // The snapshot to apply, with or without an edit. Its rows are what the model must end
        // with.
        Snapshot next;
        int inserts;
    };
    // From 1,2,3 to 1,3,4 takes one insert. In the second case the model shows 1,2,3,5, so the
    // rows are compared whole, and 4 is still the only insert. The same list again inserts
    // nothing.
    const std::vector<Case> cases{
        {"the edit of the list shown", false, Snapshot(rows({1, 3, 4}), editFromFirst({0, {1}, {}, {2}, {}})),
         1},
        {"an edit of a list no longer shown", true,
         Snapshot(rows({1, 3, 4}), editFromFirst({0, {1}, {}, {2}, {}})), 1},
        {"an edit that leads elsewhere", false,
         Snapshot(rows({4, 1, 3}), editFromFirst({0, {1}, {}, {2}, {}})), 2},
        {"the same list again", false, first, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Model model;
        model.setRows(first);
        // A plain list in between leaves the model on rows that are not the edit's starting
        // version, so the edit does not match what is shown.
        if (test.plainRowsBetween) {
            model.setRows(rows({1, 2, 3, 5}));
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.setRows(test.next);
        // Whichever path is taken, the result must equal the snapshot, and no reset is allowed.
        EXPECT_EQ(model.rows().toVector(), test.next.toVector());
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(inserts.count(), test.inserts);
        for (std::size_t row = 0; row < test.next.size(); ++row) {
            EXPECT_EQ(model.rowOfKey(test.next[row].id), static_cast<int>(row));
        }
    }
}

// A snapshot's rows are held, not copied: the model shows them after every copy of the
// snapshot has gone, and lets go of a list once the next one is applied.
TEST(KeyedRowModel, RowsAreTheDeliveredListsOwnAndOnlyTheLatestIsHeld) {
    using Snapshot = Tessery::RowSnapshot<Row>;
    // Three kinds of change between two short lists. Each checks both that a snapshot's chunk is
    // shared and that it is released.
    const struct {
        const char* name;
        std::vector<Row> before;
        std::vector<Row> after;
    } cases[] = {
        {"a value changed", rows({1, 2, 3}), {{1, "v"}, {2, "w"}, {3, "v"}}},
        {"rows added and removed", rows({1, 2, 3}), rows({0, 2, 4})},
        {"the order turned", rows({1, 2, 3}), rows({3, 2, 1})},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Model model;
        // A weak pointer watches the first chunk's lifetime without keeping it alive.
        std::weak_ptr<const std::vector<Row>> earlier;
        {
            const Snapshot first(test.before);
            model.setRows(first);
            // The model holds the snapshot's own chunk pointers, not copies of the rows.
            EXPECT_EQ(model.rows().chunks(), first.chunks());
            // The pointer is taken inside the scope, so once the snapshot is gone the model is the
            // chunk's only owner.
            earlier = first.chunks().front();
        }
        // The chunk outlives every copy of the snapshot because the model still holds it, and the
        // data read through the model comes from it.
        EXPECT_FALSE(earlier.expired());
        EXPECT_EQ(model.index(1, 1).data().toString(), test.before[1].value);
        {
            const Snapshot second(test.after);
            model.setRows(second);
            // Applying the next list releases the first chunk at once. These are short lists, so
            // they are not handed to another thread.
            EXPECT_TRUE(earlier.expired());
        }
        // Rows given as a plain list are the model's own.
        model.setRows(test.before);
        EXPECT_EQ(model.rows().toVector(), test.before);
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(model.index(row, 0).data().toLongLong(), test.before[std::size_t(row)].id);
        }
    }
}

// Lists spliced one from another, most of their chunks shared, apply by their edits
// alone, and every row of the model is the latest list's own, in a shared chunk or a
// new one.
TEST(KeyedRowModel, SplicedListsApplyByTheirEditsAndShowTheirOwnRows) {
    using Tessery::SortKey;
    // The list is sorted by value. Values are zero-padded to five digits, so id 7 becomes "v00007"
    // and text order equals id order.
    Tessery::SortedRows<Row, RowKey> sorted({{QStringLiteral("value"), Tessery::SortOrder::forward}});
    const auto valued = [](std::int64_t id, const QString& value) { return Row{id, value}; };
    const auto named = [&](std::int64_t id) {
        return valued(id, QStringLiteral("v%1").arg(id, 5, 10, QLatin1Char('0')));
    };
    // One sort key per row, made from its value, in the row's order, as reset and splice expect.
    const auto keysOf = [](const std::vector<Row>& list) {
        std::vector<SortKey> keys;
        for (const Row& row : list) {
            keys.push_back({Platform::Sql::DatabaseValue(row.value)});
        }
        return keys;
    };
    std::vector<Row> first;
    for (std::int64_t id = 1; id <= 2000; ++id) {
        first.push_back(named(id));
    }
    auto firstKeys = keysOf(first);
    Model model;
    // reset gives the first snapshot of 2000 rows. Every later step is a splice of the previous
    // list.
    model.setRows(sorted.reset(std::move(first), std::move(firstKeys)));
    struct Step {
        const char* name;
        std::vector<std::int64_t> ids;
        std::vector<Row> rows;
        int inserts;
        int removals;
        bool moves;
    };
    std::vector<std::int64_t> chunkIDs;
    for (std::int64_t id = 600; id <= 1200; ++id) {
        chunkIDs.push_back(id);
    }
    // Each value is chosen for where it sorts. "v00700a" falls between ids 700 and 701. "v01999a"
    // moves id 3 to just before 2000. "v01500!" still sorts between 1499 and 1501, so row 1500
    // stays in place.
    const std::vector<Step> steps{
        {"a row inserted in the middle", {5000}, {valued(5000, QStringLiteral("v00700a"))}, 1, 0, false},
        // Row 5000 splits the run in two.
        {"a run of rows over a chunk edge removed", chunkIDs, {}, 0, 2, false},
        {"a row moved from the first chunk to the last",
         {3},
         {valued(3, QStringLiteral("v01999a"))},
         0,
         0,
         1},
        {"a value changed in place", {1500}, {valued(1500, QStringLiteral("v01500!"))}, 0, 0, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        // splice takes the ids that change and their new rows with keys. The snapshot must carry
        // an edit, so the model's edit path is the one exercised.
        const Tessery::RowSnapshot<Row> next = sorted.splice(step.ids, step.rows, keysOf(step.rows));
        ASSERT_NE(next.edit(), nullptr);
        model.setRows(next);
        // Neither a reset nor a layout change is allowed: a move must come as rowsMoved, and
        // everything else as inserts and removals.
        EXPECT_EQ(resets.count() + layouts.count(), 0);
        EXPECT_EQ(inserts.count(), step.inserts);
        EXPECT_EQ(removals.count(), step.removals);
        EXPECT_EQ(moves.count() > 0, step.moves);
        ASSERT_EQ(model.rowCount(), int(next.size()));
        std::size_t position = 0;
        for (const Row& row : next) {
            // Comparing addresses proves that each row the model shows is the snapshot's own
            // object, whether it lies in a shared chunk or a new one.
            ASSERT_EQ(&model.row(int(position)), &row) << "row " << position;
            ++position;
        }
    }
}

// Files copied in among a list come in one delivery as runs of rows all over it: past
// a few runs in a short list, or more than one in a long list, they reach the table as
// one layout change instead, whether the delivery is a whole list or a snapshot's edit.
// Either way the selection, the current cell, the scroll position and an open editor
// stay on their rows.
TEST(KeyedRowModel, ScatteredDeliveriesKeepTheTablesSelectionCurrentCellAndEditor) {
    using Tessery::SortKey;
    // Six-digit padding keeps value order equal to id order for lists up to the long-list size.
    const auto named = [](std::int64_t id) {
        return Row{id, QStringLiteral("v%1").arg(id, 6, 10, QLatin1Char('0'))};
    };
    const auto keysOf = [](const std::vector<Row>& list) {
        std::vector<SortKey> keys;
        for (const Row& row : list) {
            keys.push_back({Platform::Sql::DatabaseValue(row.value)});
        }
        return keys;
    };
    const struct {
        const char* name;
        bool snapshot;
        // Shown: the even ids up to twice this; the odd ones fall between them.
        std::int64_t rows;
        // A new row in every `step`th gap and one gone midway between each two.
        std::int64_t step;
        // Whether selected row 2002 goes too.
        bool dropSelected;
        bool oneLayout;
    } cases[] = {
        {"a few runs in a short list as a list", false, 5000, 4000, true, false},
        {"a few runs in a short list as a snapshot's edit", true, 5000, 4000, true, false},
        {"runs all over a short list as a list", false, 5000, 30, true, true},
        {"runs all over a short list as a snapshot's edit", true, 5000, 30, true, true},
        {"a few runs in a long list", false, Tessery::longListRows, 4000, true, true},
        {"one new row in a long list", true, Tessery::longListRows, 4 * Tessery::longListRows, false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Shown rows are the even ids 2, 4, ..., last. Arrivals are odd ids, so each one falls
        // into a gap.
        const std::int64_t last = 2 * test.rows;
        std::vector<Row> shown;
        for (std::int64_t id = 2; id <= last; id += 2) {
            shown.push_back(named(id));
        }
        std::vector<std::int64_t> added;
        std::set<std::int64_t> gone;
        if (test.dropSelected) {
            gone.insert(2002);
        }
        // For example, with step 30 the odd ids 1, 61, 121, ... arrive and the even ids 32, 92,
        // ... go. With step 4000 in the short list, 1 and 8001 arrive and 4002 goes, because 12002
        // lies past the last row.
        for (std::int64_t id = 1; id < last; id += 2 * test.step) {
            added.push_back(id);
            const std::int64_t middle = id + 1 + 2 * (test.step / 2);
            // Ids 2000, 5000 and 9000 are never removed, since the view's selection, current cell
            // and editor sit on them.
            if (middle <= last && middle != 2000 && middle != 5000 && middle != 9000) {
                gone.insert(middle);
            }
        }
        std::vector<Row> arrivals;
        for (const std::int64_t id : added) {
            arrivals.push_back(named(id));
        }
        // The expected result is sorted by id, which matches the value order the sorted list
        // keeps.
        std::vector<Row> after = arrivals;
        for (const Row& row : shown) {
            if (!gone.contains(row.id)) {
                after.push_back(row);
            }
        }
        std::sort(after.begin(), after.end(),
                  [](const Row& left, const Row& right) { return left.id < right.id; });

        Model model;
        Tessery::SortedRows<Row, RowKey> sorted({{QStringLiteral("value"), Tessery::SortOrder::forward}});
        model.setRows(sorted.reset(shown, keysOf(shown)));
        QTableView view;
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
        // Looks up an index by id. It dereferences rowOfKey, so it is used only for ids known to
        // be shown.
        const auto at = [&](std::int64_t id, int column) { return model.index(*model.rowOfKey(id), column); };
        for (const std::int64_t id : {2000, 2002, 9000}) {
            view.selectionModel()->select(at(id, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        view.selectionModel()->setCurrentIndex(at(5000, 1), QItemSelectionModel::NoUpdate);
        // A persistent editor on the current cell; its widget pointer is kept to check that the
        // same editor survives.
        view.openPersistentEditor(at(5000, 1));
        const QWidget* editor = view.indexWidget(at(5000, 1));
        ASSERT_NE(editor, nullptr);
        // Row 5000 is scrolled to the top, and the scroll value must be above zero, so an
        // unchanged value afterwards means something.
        view.scrollTo(at(5000, 0), QAbstractItemView::PositionAtTop);
        const int scroll = view.verticalScrollBar()->value();
        ASSERT_GT(scroll, 0);

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        if (test.snapshot) {
            // The snapshot path gives splice every changing id, removed and added, in sorted
            // order, together with only the arriving rows.
            std::vector<std::int64_t> touched(gone.begin(), gone.end());
            touched.insert(touched.end(), added.begin(), added.end());
            std::sort(touched.begin(), touched.end());
            const Tessery::RowSnapshot<Row> next = sorted.splice(touched, arrivals, keysOf(arrivals));
            ASSERT_NE(next.edit(), nullptr);
            model.setRows(next);
        } else {
            model.setRows(after);
        }

        EXPECT_EQ(model.rows().toVector(), after);
        EXPECT_EQ(resets.count(), 0);
        // Exactly one of two outcomes: a single layout change with no inserts or removals, or no
        // layout change with at least one insert or removal.
        EXPECT_EQ(layouts.count(), test.oneLayout ? 1 : 0);
        EXPECT_EQ(inserts.count() + removals.count() == 0, test.oneLayout);
        // Every 997th row is sampled, which keeps the key check cheap on the long list.
        for (std::size_t row = 0; row < after.size(); row += 997) {
            EXPECT_EQ(model.rowOfKey(after[row].id), static_cast<int>(row));
        }
        std::set<std::int64_t> selected;
        for (const QModelIndex& index : view.selectionModel()->selectedRows()) {
            selected.insert(model.row(index.row()).id);
        }
        // Row 2002 is expected to stay selected only in the case where it is not removed.
        const std::set<std::int64_t> kept =
            test.dropSelected ? std::set<std::int64_t>{2000, 9000} : std::set<std::int64_t>{2000, 2002, 9000};
        EXPECT_EQ(selected, kept);
        EXPECT_EQ(view.currentIndex(), at(5000, 1));
        EXPECT_TRUE(view.isPersistentEditorOpen(at(5000, 1)));
        EXPECT_EQ(view.indexWidget(at(5000, 1)), editor);
        EXPECT_EQ(view.verticalScrollBar()->value(), scroll);
    }
}

// A long list replaced whole (after an index every row is read anew) is let go on a
// thread of its own: freeing a hundred thousand rows would hold up the main thread. A
// short list replaced by a short one goes at once where it is.
TEST(KeyedRowModel, ALongListReplacedWholeIsFreedOffTheMainThread) {
    using Snapshot = Tessery::RowSnapshot<Row>;
    // Makes count rows with consecutive ids starting at first.
    const auto list = [](int first, int count) {
        std::vector<Row> made;
        for (int id = first; id < first + count; ++id) {
            made.push_back({id, QStringLiteral("v")});
        }
        return made;
    };
    constexpr int longList = Tessery::longListRows;
    const struct {
        const char* name;
        int before;
        int after;
        bool offMainThread;
    } cases[] = {
        {"a long list replaced by a long one", longList, longList, true},
        {"a long list replaced by a short one", longList, 10, true},
        {"a short list replaced by a long one", 10, longList, true},
        {"a short list replaced by a short one", 10, 10, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The plain model, outside the model tester.
        UncheckedModel model;
        std::atomic<bool> freed = false;
        std::thread::id freedOn;
        // The first list sits in a chunk with a custom deleter, which records the thread it runs
        // on and then raises the flag.
        model.setRows(Snapshot(
            Snapshot::Chunk(new std::vector<Row>(list(1, test.before)), [&](const std::vector<Row>* rows) {
                freedOn = std::this_thread::get_id();
                delete rows;
                freed = true;
            })));
        // The new ids start after the old ones, so the check on row 0 tells the new list from the
        // old.
        model.setRows(Snapshot(list(test.before + 1, test.after)));
        // Freeing off the main thread happens later, so the test polls for up to 60 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!freed && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(freed);
        // freedOn is read only after freed is seen true. The deleter writes it before the atomic
        // store, so the read sees the deleter's thread.
        EXPECT_EQ(freedOn != std::this_thread::get_id(), test.offMainThread);
        EXPECT_EQ(model.rowCount(), test.after);
        EXPECT_EQ(model.row(0).id, test.before + 1);
    }
}

} // namespace
