#pragma once

#include "foundation/extensions/Coding.h"

#include <QDebug>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace TessExtensions {

// A node of a tree of objects: an object, a parent link and an ordered list of children. Items are
// shared (create them with create()). Children are owned by their parent; the parent link is weak,
// so a tree is released as soon as nothing outside holds its root, and holding a child alone does
// not keep its parent alive. Not thread-safe: one thread changes a tree at a time.
template <std::equality_comparable T>
class TreeItem : public std::enable_shared_from_this<TreeItem<T>> {
    struct Private {};

public:
    using Pointer = std::shared_ptr<TreeItem>;

    TreeItem(Private, T object)
        : m_object(std::move(object)) {}

    static Pointer create(T object) { return std::make_shared<TreeItem>(Private{}, std::move(object)); }

    ~TreeItem() {
        // Releases the subtree without one nested destructor call per level, so a very deep tree
        // cannot exhaust the stack: a child that only we hold hands its children over first.
        std::vector<Pointer> pending = std::move(m_children);
        while (!pending.empty()) {
            Pointer item = std::move(pending.back());
            pending.pop_back();
            if (item.use_count() == 1) {
                for (auto& child : item->m_children) {
                    pending.push_back(std::move(child));
                }
                item->m_children.clear();
            }
        }
    }

    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    const T& object() const { return m_object; }
    void setObject(T object) { m_object = std::move(object); }

    Pointer parent() const { return m_parent.lock(); }
    void setParent(const Pointer& parent) { m_parent = parent; }

    const std::vector<Pointer>& children() const { return m_children; }
    std::vector<Pointer>& children() { return m_children; }

    // The number of ancestors.
    int depth() const {
        int count = 0;
        for (Pointer item = parent(); item; item = item->parent()) {
            ++count;
        }
        return count;
    }

    bool isLeaf() const { return m_children.empty(); }

    // Every item below this one, depth first, each before its own children.
    std::vector<Pointer> flatChildren() const {
        std::vector<Pointer> result;
        std::vector<const Pointer*> stack;
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            stack.push_back(&*it);
        }
        while (!stack.empty()) {
            const Pointer& item = *stack.back();
            stack.pop_back();
            result.push_back(item);
            for (auto it = item->m_children.rbegin(); it != item->m_children.rend(); ++it) {
                stack.push_back(&*it);
            }
        }
        return result;
    }

    // The first item below this one, in the order of flatChildren(), whose object equals `object`.
    Pointer child(const T& object) const {
        for (const Pointer& item : flatChildren()) {
            if (item->m_object == object) {
                return item;
            }
        }
        return nullptr;
    }

    // Adds the items in order, appended or from `position` on (a position beyond the end appends).
    // Each becomes a child of this item unless its object equals this item's object; an item's
    // earlier parent keeps it in its own children.
    void addChildren(const std::vector<Pointer>& items, std::optional<std::size_t> position = std::nullopt) {
        for (const Pointer& item : items) {
            if (!(item->m_object == m_object)) {
                item->m_parent = this->weak_from_this();
            }
            if (position) {
                const std::size_t at = std::min(*position, m_children.size());
                m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(at), item);
                ++*position;
            } else {
                m_children.push_back(item);
            }
        }
    }

    // A new item for each object, added as above.
    void addChildren(const std::vector<T>& objects, std::optional<std::size_t> position = std::nullopt) {
        std::vector<Pointer> items;
        items.reserve(objects.size());
        for (const T& object : objects) {
            items.push_back(create(object));
        }
        addChildren(items, position);
    }

    // For each item: the first child with an equal object is removed, and the given item loses its
    // parent link. An item with no equal child changes nothing.
    void removeChildren(const std::vector<Pointer>& items) {
        for (const Pointer& item : items) {
            const auto found = std::find_if(m_children.begin(), m_children.end(), [&](const Pointer& child) {
                return child->m_object == item->m_object;
            });
            if (found != m_children.end()) {
                item->m_parent.reset();
                m_children.erase(found);
            }
        }
    }

    // "<TreeItem " object " " depth ">"
    QString description() const {
        QString text;
        QDebug(&text).noquote().nospace() << "<TreeItem " << m_object << ' ' << depth() << '>';
        return text;
    }

    friend bool operator==(const TreeItem& a, const TreeItem& b) { return a.m_object == b.m_object; }

    // Ordered by the objects when they are.
    friend bool operator<(const TreeItem& a, const TreeItem& b) requires requires(const T& x) { x < x; }
    { return a.m_object < b.m_object; }
    friend bool operator>(const TreeItem& a, const TreeItem& b) requires requires(const T& x) { x < x; }
    { return b < a; }
    friend bool operator<=(const TreeItem& a, const TreeItem& b) requires requires(const T& x) { x < x; }
    { return !(b < a); }
    friend bool operator>=(const TreeItem& a, const TreeItem& b) requires requires(const T& x) { x < x; }
    { return !(a < b); }

private:
    T m_object;
    std::weak_ptr<TreeItem> m_parent;
    std::vector<Pointer> m_children;
};

// Serialised form: {"object": …, "children": [ same shape … ]}; the parent link is not written,
// and items read back have none.
template <CodableValue T>
struct Codable<std::shared_ptr<TreeItem<T>>> {
    using Pointer = std::shared_ptr<TreeItem<T>>;

    static QVariant encode(const Pointer& item) {
        QVariantList children;
        for (const Pointer& child : item->children()) {
            children.append(encode(child));
        }
        return QVariantMap{{QStringLiteral("object"), Codable<T>::encode(item->object())},
                           {QStringLiteral("children"), children}};
    }

    static Pointer decode(const QVariant& tree) {
        if (tree.metaType().id() != QMetaType::QVariantMap) {
            throw DecodingError(QStringLiteral("Expected a keyed container for a tree item."));
        }
        const QVariantMap map = tree.toMap();
        Pointer item = TreeItem<T>::create(decodeKey<T>(map, QStringLiteral("object")));
        const auto children = decodeKey<QVariantList>(map, QStringLiteral("children"));
        for (const QVariant& child : children) {
            item->children().push_back(decode(child));
        }
        return item;
    }
};

} // namespace TessExtensions
