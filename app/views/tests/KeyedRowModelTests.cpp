#include "app/views/tables/KeyedRowModel.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct Row {
    std::int64_t id;
    QString value;
    friend bool operator==(const Row&, const Row&) = default;
};

struct RowKey {
    std::int64_t operator()(const Row& row) const { return row.id; }
};

class Model : public Tessery::KeyedRowModel<Row, RowKey> {
public:
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        return index.column() == 0 ? QVariant::fromValue<qlonglong>(row(index.row()).id)
                                   : QVariant(row(index.row()).value);
    }
};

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
    struct Case {
        const char* name;
        std::vector<Row> before;
        std::vector<Row> after;
        int inserts;
        int removals;
        int layouts;
        int changes;
    };
    std::vector<Row> changed = rows({1, 2, 3, 4});
    changed[2].value = QStringLiteral("new");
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
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Model model;
        model.setRows(test.before);
        QItemSelectionModel selection(&model);
        std::vector<QPersistentModelIndex> selected;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.row(row).id % 2 == 0) {
                selection.select(model.index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setRows(test.after);
        EXPECT_EQ(model.rows(), test.after);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(inserts.count(), test.inserts);
        EXPECT_EQ(removals.count(), test.removals);
        EXPECT_EQ(layouts.count(), test.layouts);
        EXPECT_EQ(changes.count(), test.changes);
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
    const Snapshot first(rows({1, 2, 3}));
    const auto editFromFirst = [&](Tessery::RowEdit edit) {
        edit.from = first.version();
        return std::make_shared<const Tessery::RowEdit>(std::move(edit));
    };
    struct Case {
        const char* name;
        bool plainRowsBetween;
        Snapshot next;
        int inserts;
    };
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
        if (test.plainRowsBetween) {
            model.setRows(rows({1, 2, 3, 5}));
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        model.setRows(test.next);
        EXPECT_EQ(model.rows(), test.next.rows());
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
        std::weak_ptr<const std::vector<Row>> earlier;
        {
            const Snapshot first(test.before);
            model.setRows(first);
            EXPECT_EQ(&model.rows(), &first.rows());
            earlier = first.sharedRows();
        }
        EXPECT_FALSE(earlier.expired());
        EXPECT_EQ(model.index(1, 1).data().toString(), test.before[1].value);
        {
            const Snapshot second(test.after);
            model.setRows(second);
            EXPECT_TRUE(earlier.expired());
        }
        // Rows given as a plain list are the model's own.
        model.setRows(test.before);
        EXPECT_EQ(model.rows(), test.before);
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(model.index(row, 0).data().toLongLong(), test.before[std::size_t(row)].id);
        }
    }
}

} // namespace
