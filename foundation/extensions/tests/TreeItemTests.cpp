/*
 * Checks TreeItem, a node that owns its children and links back to its parent. The tests cover
 * pre-order flattening, depth, lookup by object, insertion at a position, removal, comparison by
 * object, a text form, and JSON and property-list coding. The last test checks that releasing a
 * root frees its whole tree, even a chain too deep for a nested release per level.
 */
#include "foundation/extensions/TreeItem.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <gtest/gtest.h>

using namespace TessExtensions;

namespace {

using Item = TreeItem<QString>;

// Collects each item's object in order, so a list of nodes can be compared with a plain list.
std::vector<QString> objects(const std::vector<Item::Pointer>& items) {
    std::vector<QString> result;
    for (const auto& item : items) {
        result.push_back(item->object());
    }
    return result;
}

TEST(TreeItem, NewItem) {
    const auto item = Item::create(QStringLiteral("A"));
    EXPECT_EQ(item->depth(), 0);
    EXPECT_TRUE(item->isLeaf());
    EXPECT_TRUE(item->flatChildren().empty());
    EXPECT_EQ(item->parent(), nullptr);
}

TEST(TreeItem, PreOrderAndDepth) {
    const auto a = Item::create(QStringLiteral("A"));
    const auto b = Item::create(QStringLiteral("B"));
    const auto c = Item::create(QStringLiteral("C"));
    const auto d = Item::create(QStringLiteral("D"));
    a->addChildren({b, c});
    b->addChildren({d});
    // flatChildren lists descendants in pre-order without the item itself: B, then B's child D,
    // then C.
    EXPECT_EQ(objects(a->flatChildren()),
              (std::vector<QString>{QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("C")}));
    EXPECT_EQ(d->depth(), 2);
    EXPECT_EQ(d->parent(), b);
    EXPECT_FALSE(a->isLeaf());
    // child() searches all descendants, not only direct children, so D two levels down is found.
    EXPECT_EQ(a->child(QStringLiteral("D")), d);
    EXPECT_EQ(a->child(QStringLiteral("Z")), nullptr);
}

TEST(TreeItem, AddAtPosition) {
    struct Case {
        std::optional<std::size_t> position;
        std::vector<QString> expected;
    };
    const std::vector<Case> cases = {
        {0, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("P"), QStringLiteral("Q")}},
        {1, {QStringLiteral("P"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Q")}},
        {9, {QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("X"), QStringLiteral("Y")}},
        {std::nullopt, {QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("X"), QStringLiteral("Y")}},
    };
    for (const auto& c : cases) {
        const auto root = Item::create(QStringLiteral("root"));
        root->addChildren(std::vector<QString>{QStringLiteral("P"), QStringLiteral("Q")});
        // A position past the end, such as 9 with two children, appends just as no position does.
        root->addChildren(std::vector<QString>{QStringLiteral("X"), QStringLiteral("Y")}, c.position);
        EXPECT_EQ(objects(root->children()), c.expected);
        for (const auto& child : root->children()) {
            EXPECT_EQ(child->parent(), root);
        }
    }
}

TEST(TreeItem, ChildWithParentsObjectGetsNoParent) {
    const auto root = Item::create(QStringLiteral("same"));
    const auto twin = Item::create(QStringLiteral("same"));
    // An item whose object equals its new parent's is still added to the list, but its parent link
    // stays unset.
    root->addChildren({twin});
    EXPECT_EQ(root->children().size(), 1u);
    EXPECT_EQ(twin->parent(), nullptr);
}

TEST(TreeItem, EarlierParentKeepsTheItem) {
    const auto first = Item::create(QStringLiteral("first"));
    const auto second = Item::create(QStringLiteral("second"));
    const auto item = Item::create(QStringLiteral("item"));
    first->addChildren({item});
    // Adding an item under a second parent moves its parent link but leaves it in the first
    // parent's children too.
    second->addChildren({item});
    EXPECT_EQ(first->children().size(), 1u);
    EXPECT_EQ(item->parent(), second);
}

TEST(TreeItem, Remove) {
    const auto root = Item::create(QStringLiteral("root"));
    const auto p = Item::create(QStringLiteral("P"));
    root->addChildren({p, Item::create(QStringLiteral("Q"))});
    // Removing an item that is not a child changes nothing, while removing a real child also
    // clears its parent.
    root->removeChildren({Item::create(QStringLiteral("Z"))});
    EXPECT_EQ(root->children().size(), 2u);
    root->removeChildren({p});
    EXPECT_EQ(objects(root->children()), std::vector<QString>{QStringLiteral("Q")});
    EXPECT_EQ(p->parent(), nullptr);
}

TEST(TreeItem, EqualityOrderingAndFirstMatch) {
    const auto root = Item::create(QStringLiteral("root"));
    const auto first = Item::create(QStringLiteral("dup"));
    const auto holder = Item::create(QStringLiteral("holder"));
    const auto second = Item::create(QStringLiteral("dup"));
    root->addChildren({holder});
    holder->addChildren({first});
    // holder is added before second, so the pre-order search reaches first, under holder, before
    // it reaches second.
    root->addChildren({second});
    // == compares the objects, while the two pointers stay distinct.
    EXPECT_TRUE(*first == *second);
    EXPECT_NE(first, second);
    EXPECT_EQ(root->child(QStringLiteral("dup")), first);
    // < and >= also compare the objects.
    EXPECT_TRUE(*Item::create(QStringLiteral("a")) < *Item::create(QStringLiteral("b")));
    EXPECT_TRUE(*Item::create(QStringLiteral("b")) >= *Item::create(QStringLiteral("b")));
}

TEST(TreeItem, TextForm) {
    const auto root = TreeItem<int>::create(7);
    const auto child = TreeItem<int>::create(8);
    root->addChildren({child});
    // The text form is the object and the depth inside angle brackets.
    EXPECT_EQ(root->description(), QStringLiteral("<TreeItem 7 0>"));
    EXPECT_EQ(child->description(), QStringLiteral("<TreeItem 8 1>"));
    EXPECT_EQ(Item::create(QStringLiteral("name"))->description(), QStringLiteral("<TreeItem name 0>"));
}

TEST(TreeItem, SerialisesAndReadsBackWithoutParents) {
    const auto root = TreeItem<int>::create(1);
    root->addChildren(std::vector<int>{2, 3});
    root->children()[0]->addChildren(std::vector<int>{4});
    // Only object and children are written, with keys in sorted order; neither parent nor depth
    // appears.
    const QByteArray json = JsonEncoder().encode(root);
    EXPECT_EQ(json, QByteArray(R"({"children":[{"children":[{"children":[],"object":4}],"object":2},)"
                               R"({"children":[],"object":3}],"object":1})"));
    const auto back = JsonDecoder().decode<TreeItem<int>::Pointer>(json);
    ASSERT_EQ(back->children().size(), 2u);
    EXPECT_EQ(back->children()[0]->object(), 2);
    EXPECT_EQ(back->children()[1]->object(), 3);
    EXPECT_EQ(back->children()[0]->children()[0]->object(), 4);
    // Decoded items get no parent links, so each one reports depth 0.
    for (const auto& item : back->flatChildren()) {
        EXPECT_EQ(item->parent(), nullptr);
        EXPECT_EQ(item->depth(), 0);
    }
    const auto fromPlist =
        PropertyListDecoder().decode<TreeItem<int>::Pointer>(PropertyListEncoder().encode(root));
    EXPECT_EQ(fromPlist->flatChildren().size(), 3u);

    // A missing children list and an object of the wrong type are both decoding errors.
    EXPECT_THROW(JsonDecoder().decode<TreeItem<int>::Pointer>(QByteArray(R"({"object":1})")), DecodingError);
    EXPECT_THROW(JsonDecoder().decode<TreeItem<int>::Pointer>(QByteArray(R"({"object":"x","children":[]})")),
                 DecodingError);
}

TEST(TreeItem, ReleasesTreesAndDeepChains) {
    std::weak_ptr<Item> watched;
    {
        const auto root = Item::create(QStringLiteral("root"));
        const auto child = Item::create(QStringLiteral("child"));
        root->addChildren({child});
        watched = child;
    }
    // Expiry shows the child's link back to its parent forms no ownership cycle.
    EXPECT_TRUE(watched.expired());

    // Deep enough that one nested release per level would overflow the stack.
    auto root = TreeItem<int>::create(0);
    auto tip = root;
    for (int i = 1; i < 300000; ++i) {
        auto next = TreeItem<int>::create(i);
        tip->addChildren({next});
        tip = next;
    }
    EXPECT_EQ(tip->object(), 299999);
    // Dropping tip first leaves root as the only owner, so root.reset() releases the whole chain.
    // Reaching SUCCEED means the release finished without a crash.
    tip.reset();
    root.reset();
    SUCCEED();
}

} // namespace
