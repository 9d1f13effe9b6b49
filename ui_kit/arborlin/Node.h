#pragma once

#include "platform/core/LocalizedCompare.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

namespace Arborlin {

// A node of a tree built from items with slash-separated paths: a group node has
// children and no value, an item node a value and no children.
template <typename Item>
struct Node {
    QString title;
    QString path; // the id of the parent node
    std::optional<std::vector<Node>> children;
    std::optional<Item> value;

    // Empty for the root (empty title), else path + "/" + title.
    QString id() const { return title.isEmpty() ? QString() : path + QLatin1Char('/') + title; }

    bool operator==(const Node&) const = default;

    using TitleOf = std::function<QString(const Item&)>;

    // The root of a tree: empty title and path, no children yet, no value.
    static Node root() { return Node{QString(), QString(), std::vector<Node>(), std::nullopt}; }

    // Inserts one item under `node` by the components of its path (none when the
    // path is absent; an empty path is one empty component).
    static void insert(Node& node, const Item& item, const TitleOf& title,
                       const std::optional<QString>& path) {
        const QStringList components = path ? path->split(QLatin1Char('/')) : QStringList();
        insert(node, item, title(item), components, 0, true);
    }

    // Inserts like insert() but leaves the order of children to a later sortChildren().
    static void insertUnsorted(Node& node, const Item& item, const QString& title,
                               const std::optional<QString>& path) {
        const QStringList components = path ? path->split(QLatin1Char('/')) : QStringList();
        insert(node, item, title, components, 0, false);
    }

    // Sorts the children of this node and of every node below it in the localized
    // standard order.
    void sortChildren() {
        if (!children) {
            return;
        }
        sortLocalized(*children);
        for (Node& child : *children) {
            child.sortChildren();
        }
    }

    // The node of `nodes` titled `title`, or a new empty group with that title and path.
    static Node child(const QString& title, const QString& path, const std::vector<Node>& nodes) {
        const auto found =
            std::find_if(nodes.begin(), nodes.end(), [&](const Node& node) { return node.title == title; });
        return found != nodes.end() ? *found : Node{title, path, std::vector<Node>(), std::nullopt};
    }

    // Puts `node` into `nodes`, replacing the node with the same title or appending
    // it, then sorts by title in plain text order.
    static void insert(const Node& node, std::vector<Node>& nodes) {
        place(node, nodes);
        std::stable_sort(nodes.begin(), nodes.end(),
                         [](const Node& a, const Node& b) { return a.title < b.title; });
    }

    // Debugging: the ids of this node and every node below it, depth first, each
    // indented by `indentation` plus one tab per level.
    void printIds(const QString& indentation = QString(), std::ostream& out = std::cout) const {
        out << indentation.toStdString() << id().toStdString() << '\n';
        for (const Node& node : children.value_or(std::vector<Node>())) {
            node.printIds(indentation + QLatin1Char('\t'), out);
        }
    }

    // Debugging: path "/" title of this node and every node below it that holds an item.
    void printItems(std::ostream& out = std::cout) const {
        if (value) {
            out << (path + QLatin1Char('/') + title).toStdString() << '\n';
        }
        for (const Node& node : children.value_or(std::vector<Node>())) {
            node.printItems(out);
        }
    }

private:
    static void place(const Node& node, std::vector<Node>& nodes) {
        const auto found = std::find_if(nodes.begin(), nodes.end(),
                                        [&](const Node& other) { return other.title == node.title; });
        if (found != nodes.end()) {
            *found = node;
        } else {
            nodes.push_back(node);
        }
    }

    static void sortLocalized(std::vector<Node>& nodes) {
        // Siblings that compare equal keep their order of insertion.
        std::stable_sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
            return Platform::localizedStandardLess(a.title, b.title);
        });
    }

    // Finds or makes the child for the next path component in place, inserts below
    // it, or puts the item node in place. With `sorted`, each level's children are
    // sorted as they change; tree building sorts once at the end instead, which
    // gives the same order because the localized order is total.
    static void insert(Node& node, const Item& item, const QString& title, const QStringList& components,
                       qsizetype next, bool sorted) {
        if (!node.children) {
            node.children.emplace();
        }
        std::vector<Node>& siblings = *node.children;
        const bool isLeaf = next >= components.size();
        const QString& childTitle = isLeaf ? title : components.at(next);
        auto found = std::find_if(siblings.begin(), siblings.end(),
                                  [&](const Node& sibling) { return sibling.title == childTitle; });
        if (isLeaf) {
            Node leaf{title, node.id(), std::nullopt, item};
            if (found != siblings.end()) {
                *found = std::move(leaf);
            } else {
                siblings.push_back(std::move(leaf));
            }
        } else {
            if (found == siblings.end()) {
                siblings.push_back(Node{childTitle, node.id(), std::vector<Node>(), std::nullopt});
                found = siblings.end() - 1;
            }
            insert(*found, item, title, components, next + 1, sorted);
        }
        if (sorted) {
            sortLocalized(siblings);
        }
    }
};

// Builds the tree of `items` and returns its top-level nodes.
template <typename Item>
std::vector<Node<Item>> buildTree(const std::vector<Item>& items,
                                  const std::function<QString(const Item&)>& title,
                                  const std::function<std::optional<QString>(const Item&)>& path) {
    Node<Item> root = Node<Item>::root();
    for (const Item& item : items) {
        Node<Item>::insertUnsorted(root, item, title(item), path(item));
    }
    root.sortChildren();
    return root.children.value_or(std::vector<Node<Item>>());
}

template <typename Item>
std::size_t qHash(const Node<Item>& node, std::size_t seed = 0) {
    std::size_t hash =
        qHashMulti(seed, node.title, node.path, node.children.has_value(), node.value.has_value());
    if (node.children) {
        for (const Node<Item>& child : *node.children) {
            hash = qHash(child, hash);
        }
    }
    if (node.value) {
        hash = qHashMulti(hash, *node.value);
    }
    return hash;
}

} // namespace Arborlin
