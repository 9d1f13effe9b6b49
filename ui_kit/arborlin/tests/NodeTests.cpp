/*
 * Tests tree building from slash-separated paths, the list helpers of Node, the debugging
 * listings, and BasicNode's split of a text into title and path. Item carries a tag so a test can
 * tell which of two items with the same title remains. treeOf() builds a tree with buildTree,
 * using each item's own title and path.
 */
#include "QtPrinters.h"
#include "ui_kit/arborlin/BasicNode.h"
#include "ui_kit/arborlin/Node.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

using namespace Arborlin;

namespace {

struct Item {
    QString title;
    std::optional<QString> path;
    int tag = 0;
    bool operator==(const Item&) const = default;
};

// Hashes the title and tag only; the path is not mixed in.
std::size_t qHash(const Item& item, std::size_t seed = 0) {
    return qHashMulti(seed, item.title, item.tag);
}

std::vector<Node<Item>> treeOf(const std::vector<Item>& items) {
    return buildTree<Item>(
        items, [](const Item& item) { return item.title; }, [](const Item& item) { return item.path; });
}

QStringList titles(const std::vector<Node<Item>>& nodes) {
    QStringList result;
    for (const auto& node : nodes) {
        result << node.title;
    }
    return result;
}

TEST(TreeBuilding, itemsWithoutPathAreTopLevelItems) {
    const auto nodes = treeOf({{QStringLiteral("X"), std::nullopt}});
    ASSERT_EQ(nodes.size(), 1u);
    // A top-level item sits under the root, whose id is empty, so its path is empty and its id is
    // "/X".
    EXPECT_EQ(nodes[0].id(), QStringLiteral("/X"));
    EXPECT_EQ(nodes[0].path, QString());
    EXPECT_FALSE(nodes[0].children.has_value());
    ASSERT_TRUE(nodes[0].value.has_value());
    EXPECT_EQ(nodes[0].value->title, QStringLiteral("X"));
}

TEST(TreeBuilding, pathsMakeNestedGroupsWithIds) {
    const auto nodes = treeOf({{QStringLiteral("X"), QStringLiteral("A/B")},
                               {QStringLiteral("Y"), QStringLiteral("A/B")},
                               {QStringLiteral("Z"), QStringLiteral("A")}});
    // Z goes straight under A, and group B is made for X and Y, so A gets two children.
    ASSERT_EQ(nodes.size(), 1u);
    const Node<Item>& a = nodes[0];
    EXPECT_EQ(a.id(), QStringLiteral("/A"));
    EXPECT_EQ(a.path, QString());
    ASSERT_TRUE(a.children);
    // The group B sorts before the item Z.
    EXPECT_EQ(titles(*a.children), (QStringList{QStringLiteral("B"), QStringLiteral("Z")}));
    const Node<Item>& b = a.children->at(0);
    EXPECT_EQ(b.id(), QStringLiteral("/A/B"));
    EXPECT_EQ(b.path, QStringLiteral("/A"));
    EXPECT_FALSE(b.value.has_value());
    ASSERT_TRUE(b.children);
    EXPECT_EQ(b.children->size(), 2u);
    EXPECT_EQ(b.children->at(0).path, QStringLiteral("/A/B"));
    EXPECT_EQ(b.children->at(0).id(), QStringLiteral("/A/B/X"));
}

TEST(TreeBuilding, siblingsFollowTheLocalizedStandardOrder) {
    const auto nodes = treeOf({{QStringLiteral("Shot 10"), std::nullopt},
                               {QStringLiteral("Shot 2"), std::nullopt},
                               {QStringLiteral("shot 3"), std::nullopt}});
    // The localized order compares the numbers by value and here ignores case: 2 < 3 < 10,
    // although plain text order would put Shot 10 first.
    EXPECT_EQ(titles(nodes),
              (QStringList{QStringLiteral("Shot 2"), QStringLiteral("shot 3"), QStringLiteral("Shot 10")}));
}

TEST(TreeBuilding, laterItemWithSameTitleAndPathReplacesTheEarlier) {
    const auto nodes = treeOf(
        {{QStringLiteral("X"), QStringLiteral("A"), 1}, {QStringLiteral("X"), QStringLiteral("A"), 2}});
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(nodes[0].children->size(), 1u);
    // The second item with the same title and path replaces the first, which leaves tag 2.
    EXPECT_EQ(nodes[0].children->at(0).value->tag, 2);
}

TEST(TreeBuilding, pathThroughAnItemTurnsItIntoAGroup) {
    const auto nodes =
        treeOf({{QStringLiteral("A"), std::nullopt, 1}, {QStringLiteral("X"), QStringLiteral("A"), 2}});
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].title, QStringLiteral("A"));
    ASSERT_TRUE(nodes[0].children);
    // Inserting X under A finds the existing item node A and gives it children.
    EXPECT_EQ(titles(*nodes[0].children), QStringList{QStringLiteral("X")});
    // It keeps its own item but shows as a group from now on.
    EXPECT_EQ(nodes[0].value->tag, 1);
}

TEST(TreeBuilding, laterItemReplacesAGroupOfTheSameTitle) {
    const auto nodes =
        treeOf({{QStringLiteral("X"), QStringLiteral("A"), 2}, {QStringLiteral("A"), std::nullopt, 1}});
    ASSERT_EQ(nodes.size(), 1u);
    // The later leaf replaces the whole group node and drops its children.
    EXPECT_FALSE(nodes[0].children.has_value());
    EXPECT_EQ(nodes[0].value->tag, 1);
}

TEST(TreeBuilding, emptyPathIsAGroupWithAnEmptyTitle) {
    // An empty path splits into one empty component, which gives a group with an empty title. The
    // group's id() is empty like the root's, so its child's id is still "/X".
    const auto nodes = treeOf({{QStringLiteral("X"), QString()}});
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].title, QString());
    EXPECT_EQ(nodes[0].id(), QString());
    ASSERT_TRUE(nodes[0].children);
    EXPECT_EQ(nodes[0].children->at(0).id(), QStringLiteral("/X"));
}

TEST(TreeBuilding, noItemsGiveNoNodes) {
    EXPECT_TRUE(treeOf({}).empty());
}

TEST(NodeOperations, childFindsOrMakesAGroup) {
    const std::vector<Node<Item>> nodes{
        {QStringLiteral("A"), QString(), std::nullopt, Item{QStringLiteral("A")}}};
    // Finding an existing node returns a copy of it, including its item.
    EXPECT_TRUE(Node<Item>::child(QStringLiteral("A"), QStringLiteral("/P"), nodes).value.has_value());
    const Node<Item> made = Node<Item>::child(QStringLiteral("B"), QStringLiteral("/P"), nodes);
    EXPECT_EQ(made.id(), QStringLiteral("/P/B"));
    EXPECT_TRUE(made.children && made.children->empty());
    EXPECT_FALSE(made.value);
}

TEST(NodeOperations, insertIntoAListSortsInPlainTextOrder) {
    std::vector<Node<Item>> nodes;
    for (const char* title : {"Shot 2", "Shot 10", "a"}) {
        Node<Item>::insert(Node<Item>{QString::fromUtf8(title), QString(), std::nullopt, std::nullopt},
                           nodes);
    }
    // Plain < compares code units: "Shot 10" sorts before "Shot 2" because '1' < '2', and
    // uppercase letters sort before "a".
    EXPECT_EQ(titles(nodes),
              (QStringList{QStringLiteral("Shot 10"), QStringLiteral("Shot 2"), QStringLiteral("a")}));
    // A node with the same title replaces the old one in place instead of being appended, so the
    // size stays 3.
    Node<Item>::insert(
        Node<Item>{QStringLiteral("a"), QString(), std::nullopt, Item{QStringLiteral("a"), {}, 7}}, nodes);
    EXPECT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes.back().value->tag, 7);
}

TEST(NodeOperations, equalityAndHash) {
    const auto first = treeOf({{QStringLiteral("X"), QStringLiteral("A")}});
    const auto second = treeOf({{QStringLiteral("X"), QStringLiteral("A")}});
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first[0]), qHash(second[0]));
    EXPECT_NE(first, treeOf({{QStringLiteral("Y"), QStringLiteral("A")}}));
}

TEST(NodeOperations, debuggingListings) {
    Node<Item> root = Node<Item>::root();
    for (const Item& item :
         {Item{QStringLiteral("X"), QStringLiteral("A")}, Item{QStringLiteral("Y"), std::nullopt}}) {
        Node<Item>::insert(
            root, item, [](const Item& i) { return i.title; }, item.path);
    }
    std::ostringstream ids;
    root.printIds(QStringLiteral(">"), ids);
    // The root prints first with its empty id, and each level below adds one tab.
    EXPECT_EQ(ids.str(), ">\n>\t/A\n>\t\t/A/X\n>\t/Y\n");
    std::ostringstream items;
    root.printItems(items);
    // Only nodes holding an item print a line; groups print nothing.
    EXPECT_EQ(items.str(), "/A/X\n/Y\n");
}

struct BasicCase {
    const char* text;
    const char* title;
    std::optional<const char*> path;
};

// Names the case where the test log shows its parameter.
void PrintTo(const BasicCase& row, std::ostream* out) {
    *out << row.text;
}

class BasicNodes : public ::testing::TestWithParam<BasicCase> {};

TEST_P(BasicNodes, splitTitleAndPath) {
    const BasicNode node(GetParam().text);
    EXPECT_EQ(node.title(), QString::fromUtf8(GetParam().title));
    ASSERT_EQ(node.path().has_value(), GetParam().path.has_value());
    if (GetParam().path) {
        EXPECT_EQ(*node.path(), QString::fromUtf8(*GetParam().path));
    }
}

// A leading slash gives an empty path rather than no path, and a trailing slash gives an empty
// title.
INSTANTIATE_TEST_SUITE_P(Cases, BasicNodes,
                         ::testing::Values(BasicCase{"a/b/c", "c", "a/b"}, BasicCase{"c", "c", std::nullopt},
                                           BasicCase{"/c", "c", ""}, BasicCase{"a/", "", "a"}));

TEST(BasicNodeDeathTest, emptyTextIsAProgrammingError) {
    // Empty text makes the BasicNode constructor abort with a message containing "non-empty".
    EXPECT_DEATH(BasicNode{QString()}, "non-empty");
}

} // namespace

namespace {

// Checks that sorting once at the end gives the same tree as sorting at each insert.
TEST(TreeBuilding, sortingOnceGivesTheOrderOfSortingAtEachStep) {
    std::vector<Item> items;
    for (int i = 0; i < 60; ++i) {
        // Because 37 and 60 share no factor, (i * 37) % 60 gives 60 distinct shot titles, spread
        // over 7 looks and 3 sets.
        items.push_back({QStringLiteral("Shot %1").arg((i * 37) % 60),
                         QStringLiteral("Look %1/Set %2").arg(i % 7).arg(i % 3)});
        // Only 5 titles are reused among these top-level items, so later items replace earlier
        // ones. This also checks replacement under both ways of building.
        items.push_back({QStringLiteral("look %1").arg(i % 5), std::nullopt, i});
    }
    Node<Item> stepwise = Node<Item>::root();
    for (const Item& item : items) {
        Node<Item>::insert(
            stepwise, item, [](const Item& i) { return i.title; }, item.path);
    }
    // stepwise sorted at every insert, while treeOf sorts once at the end, and the two trees must
    // be equal.
    EXPECT_EQ(treeOf(items), *stepwise.children);
}

} // namespace
