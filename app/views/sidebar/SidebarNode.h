#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "platform/core/LocalizedCompare.h"
#include "session_core/database/NestingMode.h"

#include <QHash>
#include <QString>
#include <optional>
#include <span>
#include <vector>

namespace Tessery {

// One node of the sidebar's shot tree: a group (a set list or a status) or a shot.
// Groups are told apart by title, shots by their row id (by title when they have none),
// so a shot named like a group next to it never hides the group and a renamed shot is
// the same row, moved.
struct SidebarNode {
    enum class Kind { group, shot };

    Kind kind = Kind::group;
    QString title;
    // The id of the parent: "" at the top level, else "/A/B".
    QString parentPath;
    // The shot and its counts, for a shot node.
    std::optional<ShotQuery::ShotCount> shot;
    std::vector<SidebarNode> children;

    // parentPath + "/" + title; "" for a group with an empty title. A group's id is the
    // set list a drop onto it stores, and the key of its expanded state.
    QString id() const;
    bool isGroup() const { return kind == Kind::group; }
    bool sameKey(const SidebarNode& other) const;
    // Whether the two nodes of one level are one row of the sidebar: shots by row id,
    // groups and shots without an id by title.
    bool sameRow(const SidebarNode& other) const;
    // Whether the node's own fields (not its children) differ from `other`'s.
    bool fieldsDiffer(const SidebarNode& other) const;
};

// The place of a node: its row at each level from the top.
using SidebarNodePath = std::vector<std::size_t>;

// The nodes of `after` whose own fields differ from those of `before`, depth first,
// when both trees have the same rows in the same places (a shot's count or status
// changed); nullopt when a row came, went or moved.
std::optional<std::vector<SidebarNodePath>> changedSidebarNodes(const std::vector<SidebarNode>& before,
                                                                const std::vector<SidebarNode>& after);

// The title of a shot row's item (its name) and the path that groups it in `mode`:
// none at the top level, the set list, or "N\x1f<status name>" by display status.
std::optional<QString> sidebarPath(const ShotQuery::ShotCount& shot, Keelstone::NestingMode mode);

// The localized sort keys of the titles a tree was last ordered by. Kept between
// deliveries, so a title's key is made once and ordering compares bytes; it holds only
// the titles of the latest tree.
class SidebarTitleKeys {
public:
    const Platform::LocalizedSortKey& key(const QString& title);
    // Drops the keys of titles the tree no longer shows; call after each tree.
    void forgetUnused();

private:
    QHash<QString, Platform::LocalizedSortKey> m_keys;
    QHash<QString, Platform::LocalizedSortKey> m_used;
};

// The tree of the shots in `mode`: every path split at "/" into nested groups; children
// ordered by title in the localized standard order (groups first among equal titles).
std::vector<SidebarNode> buildSidebarTree(std::span<const ShotQuery::ShotCount> shots,
                                          Keelstone::NestingMode mode);
std::vector<SidebarNode> buildSidebarTree(std::span<const ShotQuery::ShotCount> shots,
                                          Keelstone::NestingMode mode, SidebarTitleKeys& keys);

// What a group row reads: the part after U+001F of a status group's title, else the
// title itself.
QString sidebarGroupDisplayTitle(const QString& title);

} // namespace Tessery
