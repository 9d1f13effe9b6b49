/*
 * Turns the flat list of shots into the sidebar's nested tree and compares successive trees.
 * buildSidebarTree splits each shot's grouping path into group nodes, then sortTree orders every
 * level with localized keys from SidebarTitleKeys, which afterwards keeps only the keys the latest
 * tree used. changedSidebarNodes walks two trees in step and lists the paths of nodes whose own
 * fields changed, giving up at the first level whose rows differ, so a caller can either patch
 * single rows or must rebuild.
 */
#include "app/views/sidebar/SidebarNode.h"

#include "platform/core/LocalizedCompare.h"

#include <QStringList>
#include <algorithm>

namespace Tessery {

namespace {

// The separator inside status group titles that sidebarGroupDisplayTitle splits at.
constexpr QChar unitSeparator(0x1F);

// Orders one level by its titles' keys, groups first among equal titles; equal nodes
// keep their order.
void sortTree(std::vector<SidebarNode>& nodes, SidebarTitleKeys& keys) {
    struct Entry {
        Platform::LocalizedSortKey key;
        bool group;
        std::size_t index;
    };
    std::vector<Entry> order;
    // Entries hold indices, so each node is moved only once, after its final place is known.
    order.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        order.push_back({keys.key(nodes[i].title), nodes[i].isGroup(), i});
    }
    // Among equal keys a group goes before a shot (a group "A" precedes a shot "A"); two groups or
    // two shots with equal keys keep their input order, as the sort is stable.
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        const int compared = Platform::compareLocalizedSortKeys(a.key, b.key);
        return compared != 0 ? compared < 0 : a.group && !b.group;
    });
    std::vector<SidebarNode> sorted;
    sorted.reserve(nodes.size());
    for (const Entry& entry : order) {
        sorted.push_back(std::move(nodes[entry.index]));
    }
    nodes = std::move(sorted);
    // Each group's children are sorted after its own level, sharing one key cache, so a title
    // repeated at many levels is keyed once.
    for (SidebarNode& node : nodes) {
        sortTree(node.children, keys);
    }
}

// Adds to `changed` the nodes of `after` whose fields differ from `before`'s; false when
// the levels' rows differ.
bool collectChanged(const std::vector<SidebarNode>& before, const std::vector<SidebarNode>& after,
                    SidebarNodePath& path, std::vector<SidebarNodePath>& changed) {
    // A different count at any level means a row came or went, so the whole result is nullopt.
    if (before.size() != after.size()) {
        return false;
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!before[i].sameRow(after[i])) {
            return false;
        }
        // path holds the row index at each level down to the current node; it is pushed and popped
        // around the recursion, so it comes back unchanged.
        path.push_back(i);
        if (before[i].fieldsDiffer(after[i])) {
            changed.push_back(path);
        }
        // Children are compared even when the node itself changed; a mismatch anywhere below stops
        // the whole walk.
        const bool same = collectChanged(before[i].children, after[i].children, path, changed);
        path.pop_back();
        if (!same) {
            return false;
        }
    }
    return true;
}

} // namespace

bool SidebarNode::sameRow(const SidebarNode& other) const {
    if (kind != other.kind) {
        return false;
    }
    // Only shot nodes contribute an id; if exactly one side has one, the rows differ.
    const auto ownID = !isGroup() && shot ? shot->id() : std::nullopt;
    const auto otherID = !other.isGroup() && other.shot ? other.shot->id() : std::nullopt;
    if (ownID || otherID) {
        return ownID == otherID;
    }
    // Reached for groups and for shots with no row id on either side: two unsaved shots both
    // titled "Intro" count as the same row.
    return title == other.title;
}

bool SidebarNode::fieldsDiffer(const SidebarNode& other) const {
    // Compares the whole optional ShotCount, so any change in a shot's data or counts marks the
    // node; children are not looked at.
    return shot != other.shot || title != other.title || parentPath != other.parentPath;
}

std::optional<std::vector<SidebarNodePath>> changedSidebarNodes(const std::vector<SidebarNode>& before,
                                                                const std::vector<SidebarNode>& after) {
    std::vector<SidebarNodePath> changed;
    SidebarNodePath path;
    if (!collectChanged(before, after, path, changed)) {
        return std::nullopt;
    }
    return changed;
}

bool SidebarNode::sameKey(const SidebarNode& other) const {
    if (kind != other.kind) {
        return false;
    }
    // Ids are compared only when both shots have one; otherwise even a saved and an unsaved shot
    // are matched by title.
    if (kind == Kind::shot && shot && other.shot && shot->id() && other.shot->id()) {
        return *shot->id() == *other.shot->id();
    }
    return title == other.title;
}

QString SidebarNode::id() const {
    // For example, group "B" under parentPath "/A" has the id "/A/B", and a top-level shot "Intro"
    // has "/Intro".
    return title.isEmpty() && kind == Kind::group ? QString() : parentPath + QLatin1Char('/') + title;
}

std::optional<QString> sidebarPath(const ShotQuery::ShotCount& shot, Keelstone::NestingMode mode) {
    switch (mode) {
    case Keelstone::NestingMode::none:
        return std::nullopt;
    case Keelstone::NestingMode::setList:
        return shot.shot.setList;
    case Keelstone::NestingMode::status:
        return shot.statusGroupKey();
    }
    // Reached only for a mode value outside the listed enumerators.
    return std::nullopt;
}

const Platform::LocalizedSortKey& SidebarTitleKeys::key(const QString& title) {
    // A title already keyed while ordering this tree returns its key at once.
    if (const auto used = m_used.constFind(title); used != m_used.constEnd()) {
        return *used;
    }
    const auto known = m_keys.constFind(title);
    // Otherwise the previous tree's key is reused, or a new one made, and either way recorded as
    // used; sortTree copies the returned key into its entry.
    return *m_used.insert(title,
                          known != m_keys.constEnd() ? *known : Platform::localizedStandardSortKey(title));
}

void SidebarTitleKeys::forgetUnused() {
    // The used keys become the new cache, so titles missing from this tree lose theirs.
    m_keys = std::move(m_used);
    m_used = {};
}

std::vector<SidebarNode> buildSidebarTree(std::span<const ShotQuery::ShotCount> shots,
                                          Keelstone::NestingMode mode) {
    // A fresh cache for a one-off build, so every key is made here.
    SidebarTitleKeys keys;
    return buildSidebarTree(shots, mode, keys);
}

std::vector<SidebarNode> buildSidebarTree(std::span<const ShotQuery::ShotCount> shots,
                                          Keelstone::NestingMode mode, SidebarTitleKeys& keys) {
    std::vector<SidebarNode> roots;
    // Each group's index among its siblings, by the titles that lead to it (joined by
    // U+0000), so a shot finds its group without a walk along the level.
    QHash<QString, std::size_t> groupPlaces;
    for (const ShotQuery::ShotCount& shot : shots) {
        const std::optional<QString> path = sidebarPath(shot, mode);
        // Without a path (NestingMode::none) the shot sits at the top level; an empty path still
        // yields one component, a group with an empty title.
        const QStringList components = path ? path->split(QLatin1Char('/')) : QStringList();
        std::vector<SidebarNode>* siblings = &roots;
        QString parentPath;
        QString place;
        for (const QString& component : components) {
            // For example "A/B" gives the places U+0000 A, then U+0000 A U+0000 B, so a group B
            // under A and a top-level B get different keys.
            place += QChar(0) + component;
            auto known = groupPlaces.constFind(place);
            if (known == groupPlaces.constEnd()) {
                siblings->push_back(
                    SidebarNode{SidebarNode::Kind::group, component, parentPath, std::nullopt, {}});
                // Indices rather than pointers are stored, since pushing onto a level can
                // reallocate it.
                known = groupPlaces.insert(place, siblings->size() - 1);
            }
            SidebarNode& group = (*siblings)[*known];
            // The group's id becomes the parentPath of every node beneath it.
            parentPath = group.id();
            siblings = &group.children;
        }
        SidebarNode leaf{SidebarNode::Kind::shot, shot.shot.name, parentPath, shot, {}};
        // Stored shots are told apart by id; only unsaved ones can stand for one another.
        const auto same = shot.id()
                              ? siblings->end()
                              : std::find_if(siblings->begin(), siblings->end(),
                                             [&](const SidebarNode& node) { return node.sameKey(leaf); });
        if (same != siblings->end()) {
            *same = std::move(leaf);
        } else {
            siblings->push_back(std::move(leaf));
        }
    }
    sortTree(roots, keys);
    // Called after sorting, so only the titles of this tree keep their keys.
    keys.forgetUnused();
    return roots;
}

QString sidebarGroupDisplayTitle(const QString& title) {
    const QStringList parts = title.split(unitSeparator);
    // A title with exactly one U+001F shows the part after it; with none or more than one, the
    // whole title shows.
    return parts.size() == 2 ? parts.at(1) : title;
}

} // namespace Tessery
