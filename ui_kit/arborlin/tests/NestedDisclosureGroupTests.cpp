/*
 * Tests the tree model built by NestedDisclosureGroup, the delegate that sizes item and group
 * rows, and ExpandedStateBinding, which keeps a QTreeView and a NodeStateManager in sync. group()
 * wires test callbacks that render an item as "item <title>" and a group as "title|id|count", so
 * the assertions read the model's content from DisplayRole text. Each test on a built model also
 * runs a model checker over it while it is used.
 */
#include "QtPrinters.h"
#include "platform/testing/ModelTesting.h"
#include "ui_kit/arborlin/BasicNode.h"
#include "ui_kit/arborlin/DisclosureDelegate.h"
#include "ui_kit/arborlin/ExpandedStateBinding.h"
#include "ui_kit/arborlin/NestedDisclosureGroup.h"
#include "ui_kit/arborlin/tests/SavingManager.h"

#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Arborlin;

namespace {

NestedDisclosureGroup<BasicNode> group(const std::vector<BasicNode>& items) {
    return NestedDisclosureGroup<BasicNode>(
        items,
        [](const BasicNode& item, int role) {
            // Items answer only DisplayRole; every other role gives an empty QVariant.
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("item ") + item.title()) : QVariant();
        },
        [](const QString& title, const QString& id, int count, int role) {
            // Example: the Shots group with three direct children renders as Shots|/Shots|3.
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("%1|%2|%3").arg(title, id).arg(count))
                                           : QVariant();
        });
}

TEST(NestedDisclosureGroup, modelShowsItemAndGroupContent) {
    const auto disclosure = group({"Shots/Shot 10", "Shots/Shot 2", "Shots/Sub/x", "Loose"});
    const auto model = disclosure.makeModel();
    const auto tester = Testing::checkModel(model.get());
    // There are two top-level rows: the loose item Loose and the group Shots, with Loose at row 0.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("item Loose"));
    const QModelIndex shots = model->index(1, 0);
    EXPECT_EQ(shots.data().toString(), QStringLiteral("Shots|/Shots|3"));
    EXPECT_TRUE(shots.data(NestedDisclosureGroupModel::IsGroupRole).toBool());
    ASSERT_EQ(model->rowCount(shots), 3);
    // The localized order puts Shot 2 before Shot 10, and the group Sub comes third.
    EXPECT_EQ(model->index(0, 0, shots).data().toString(), QStringLiteral("item Shot 2"));
    EXPECT_EQ(model->index(1, 0, shots).data().toString(), QStringLiteral("item Shot 10"));
    const QModelIndex sub = model->index(2, 0, shots);
    EXPECT_EQ(sub.data().toString(), QStringLiteral("Sub|/Shots/Sub|1"));
    EXPECT_EQ(sub.parent(), shots);
    EXPECT_EQ(model->indexOf(QStringLiteral("/Shots/Sub")), sub);
    const BasicNode* item = disclosure.item(model->index(0, 0, sub));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title(), QStringLiteral("x"));
    // A group row has no item, so item() returns null.
    EXPECT_EQ(disclosure.item(shots), nullptr);
}

class RecordingDelegate : public QStyledItemDelegate {
public:
    // Returns a fixed size so the test can tell which delegate sized a row.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return size; }
    QSize size;
};

TEST(NestedDisclosureGroup, treeViewUsesItemAndGroupDelegates) {
    const auto disclosure = group({"A/x", "y"});
    const auto model = disclosure.makeModel();
    const auto tester = Testing::checkModel(model.get());
    QTreeView view;
    view.setModel(model.get());
    RecordingDelegate items;
    items.size = QSize(10, 17);
    RecordingDelegate groups;
    groups.size = QSize(10, 31);
    view.setItemDelegate(new DisclosureDelegate(&items, &groups, &view));
    view.resize(300, 200);
    view.show();
    view.expandAll();
    // Row 0 is the group A, 31 high from the group delegate. Row 1 is the item y, 17 high from the
    // item delegate.
    EXPECT_EQ(view.visualRect(model->index(0, 0)).height(), 31);
    EXPECT_EQ(view.visualRect(model->index(1, 0)).height(), 17);
}

TEST(NestedDisclosureGroup, expandedStateFollowsTheManager) {
    const auto disclosure = group({"A/B/x", "C/y"});
    const auto model = disclosure.makeModel();
    const auto tester = Testing::checkModel(model.get());
    QTreeView view;
    view.setModel(model.get());
    // Only /C is stored, and it is closed. /A and /A/B are unknown paths, so they start open.
    NodeStateManager manager({{QStringLiteral("/C"), false}});
    new ExpandedStateBinding(&view, &manager);
    const QModelIndex a = model->indexOf(QStringLiteral("/A"));
    const QModelIndex c = model->indexOf(QStringLiteral("/C"));
    EXPECT_TRUE(view.isExpanded(a)); // unknown paths open
    EXPECT_TRUE(view.isExpanded(model->indexOf(QStringLiteral("/A/B"))));
    EXPECT_FALSE(view.isExpanded(c));
    // Collapsing a group in the view writes false back to the manager.
    view.collapse(a);
    EXPECT_FALSE(manager.value(QStringLiteral("/A")));
    // A change made in the manager reaches the view.
    manager.setValue(QStringLiteral("/C"), true);
    EXPECT_TRUE(view.isExpanded(c));
}

// A group row of a model that changes row by row, as a live list does.
QStandardItem* groupItem(const QString& id) {
    // The display text and IdRole both hold the id. The single leaf child gives the group
    // something to expand.
    auto* item = new QStandardItem(id);
    item->setData(true, NestedDisclosureGroupModel::IsGroupRole);
    item->setData(id, NestedDisclosureGroupModel::IdRole);
    item->appendRow(new QStandardItem(QStringLiteral("leaf")));
    return item;
}

TEST(ExpandedStateBinding, insertedGroupsTakeTheirStateAndKeptGroupsKeepTheirs) {
    QStandardItemModel model;
    model.appendRow(groupItem(QStringLiteral("/A")));
    QTreeView view;
    view.setModel(&model);
    SavingManager manager({{QStringLiteral("/C"), false}});
    auto* binding = new ExpandedStateBinding(&view, &manager);
    // The user's collapse of /A is saved once through the subclass setter.
    view.collapse(model.index(0, 0));
    ASSERT_EQ(manager.saved.size(), 1u);

    // Rows are inserted one at a time after the binding exists, the way a live list changes.
    model.insertRow(0, groupItem(QStringLiteral("/B")));
    model.appendRow(groupItem(QStringLiteral("/C")));
    QStandardItem* nested = groupItem(QStringLiteral("/B/D"));
    model.item(0)->appendRow(nested);
    EXPECT_TRUE(view.isExpanded(model.index(0, 0)));  // new, unknown: open
    EXPECT_FALSE(view.isExpanded(model.index(1, 0))); // kept: still closed
    EXPECT_FALSE(view.isExpanded(model.index(2, 0))); // new, stored closed
    EXPECT_TRUE(view.isExpanded(nested->index()));
    // Applying stored states to new rows writes nothing back.
    EXPECT_EQ(manager.saved.size(), 1u); // applying stores nothing

    // Expand all and collapse all store every group like single groups.
    binding->setAllGroups(false);
    // Five saves: the earlier collapse plus one for each of the four groups /B, /A, /C and /B/D.
    EXPECT_EQ(manager.saved.size(), 5u);
    EXPECT_FALSE(view.isExpanded(nested->index()));
    EXPECT_FALSE(manager.value(QStringLiteral("/B")));
    binding->setAllGroups(true);
    EXPECT_TRUE(view.isExpanded(model.index(1, 0)));
    EXPECT_TRUE(manager.value(QStringLiteral("/C")));

    // A replaced model is followed once the binding is told.
    QStandardItemModel other;
    other.appendRow(groupItem(QStringLiteral("/A")));
    manager.setValue(QStringLiteral("/A"), false);
    view.setModel(&other);
    // After setModel(), the binding needs apply() to put the stored closed state of /A onto the
    // new model.
    binding->apply();
    EXPECT_FALSE(view.isExpanded(other.index(0, 0)));
    other.appendRow(groupItem(QStringLiteral("/E")));
    // Rows appended after apply() are followed without calling apply() again.
    EXPECT_TRUE(view.isExpanded(other.index(1, 0)));
    view.expand(other.index(0, 0));
    EXPECT_TRUE(manager.value(QStringLiteral("/A")));
}

} // namespace
