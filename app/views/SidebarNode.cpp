/*
 * Turns flat shot counts into the sidebar tree. Each shot's nesting path, its set list or status
 * group key depending on the mode, is split on slashes into nested groups found or created by
 * title, and the shot becomes a leaf under the last one. Nodes carry their parent's id, so a
 * node's id is a slash-joined path, and sameKey decides which nodes count as the same. The
 * finished tree is sorted at every level before it is returned.
 */
#include "app/views/SidebarNode.h"

#include "platform/core/LocalizedCompare.h"

#include <QStringList>
#include <algorithm>

namespace Tessery {

namespace {

// A group title with exactly one of these shows only the part after it, though sorting still
// compares whole titles.
constexpr QChar unitSeparator(0x1F);

// Localized order first; titles tied under it put groups before shots, then fall back to plain
// code-unit order.
bool orderedBefore(const SidebarNode& a, const SidebarNode& b) {
    if (Platform::localizedStandardLess(a.title, b.title)) {
        return true;
    }
    if (Platform::localizedStandardLess(b.title, a.title)) {
        return false;
    }
    if (a.kind != b.kind) {
        return a.kind == SidebarNode::Kind::group;
    }
    return a.title < b.title;
}

void sortTree(std::vector<SidebarNode>& nodes) {
    // Stable, so shots with identical titles keep the order buildSidebarTree added them in.
    std::stable_sort(nodes.begin(), nodes.end(), orderedBefore);
    for (SidebarNode& node : nodes) {
        sortTree(node.children);
    }
}

} // namespace

bool SidebarNode::sameKey(const SidebarNode& other) const {
    if (kind != other.kind)
        return false;
    // Shots that both have ids match by id alone; any other pair of the same kind matches by
    // title.
    if (kind == Kind::shot && shot && other.shot && shot->id() && other.shot->id())
        return *shot->id() == *other.shot->id();
    return title == other.title;
}

QString SidebarNode::id() const {
    // For example a shot named n under path A/B sits below groups with ids /A and /A/B, and its
    // own id is /A/B/n.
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
    return std::nullopt;
}

std::vector<SidebarNode> buildSidebarTree(const std::vector<ShotQuery::ShotCount>& shots,
                                          Keelstone::NestingMode mode) {
    std::vector<SidebarNode> roots;
    for (const ShotQuery::ShotCount& shot : shots) {
        const std::optional<QString> path = sidebarPath(shot, mode);
        // No path puts the shot at the root, while an empty path splits into one empty component
        // and so one untitled group.
        const QStringList components = path ? path->split(QLatin1Char('/')) : QStringList();
        std::vector<SidebarNode>* siblings = &roots;
        QString parentPath;
        for (const QString& component : components) {
            auto group = std::find_if(siblings->begin(), siblings->end(), [&](const SidebarNode& node) {
                return node.isGroup() && node.title == component;
            });
            if (group == siblings->end()) {
                siblings->push_back(
                    SidebarNode{SidebarNode::Kind::group, component, parentPath, std::nullopt, {}});
                group = siblings->end() - 1;
            }
            parentPath = group->id();
            siblings = &group->children;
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
    sortTree(roots);
    return roots;
}

QString sidebarGroupDisplayTitle(const QString& title) {
    const QStringList parts = title.split(unitSeparator);
    return parts.size() == 2 ? parts.at(1) : title;
}

} // namespace Tessery
