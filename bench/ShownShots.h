/*
 * Tells whether a document window shows a given number of shots, by finding its sidebar tree and
 * overview. It requires both views to exist, the tree model to be no longer pending, and both
 * models to hold exactly that many rows.
 */
#pragma once

#include "app/shell/DocumentWindow.h"
#include "app/views/sidebar/SidebarShotTree.h"
#include "app/views/sidebar/SidebarTreeModel.h"
#include "app/views/tables/ShotlistOverviewView.h"

#include <QAbstractItemModel>

namespace BenchSupport {

// Whether the window's sidebar and overview hold `shots` shots, all applied.
inline bool showsShots(Tessery::DocumentWindow& window, int shots) {
    auto* tree = window.findChild<Tessery::SidebarShotTree*>();
    auto* overview = window.findChild<Tessery::ShotlistOverviewView*>();
    return tree != nullptr && overview != nullptr && !tree->treeModel()->isPending() &&
           tree->treeModel()->rowCount() == shots && overview->model()->rowCount() == shots;
}

} // namespace BenchSupport
