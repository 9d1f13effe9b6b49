/*
 * Finds or places top-level menus on a menu bar by comparing their titles with every "&" removed.
 * findOrAddMenu reuses a matching menu or creates one before a named menu; addMenuAfter always
 * creates one after a named menu. Both append at the end when the named neighbour is not found.
 */
#include "app/views/MenuBarPlacement.h"

#include <QMenu>
#include <QMenuBar>

namespace Tessery {

namespace {

// Removes every "&", so "&File" matches "File"; only the action text is stripped, not `title`.
QString plain(QString title) {
    return title.remove(QLatin1Char('&'));
}

// The bar's action of the top-level menu titled `title`, or nullptr.
QAction* menuAction(QMenuBar* bar, const QString& title) {
    // An empty title matches nothing, so an empty `before` or `after` means appending.
    if (title.isEmpty()) {
        return nullptr;
    }
    for (QAction* action : bar->actions()) {
        if (action->menu() && plain(action->text()) == title) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

QMenu* findOrAddMenu(QMenuBar* bar, const QString& title, const QString& objectName, const QString& before) {
    // An existing menu is returned as it is; `objectName` and `before` are then ignored.
    if (QAction* existing = menuAction(bar, title)) {
        return existing->menu();
    }
    auto* menu = new QMenu(title, bar);
    menu->setObjectName(objectName);
    if (QAction* next = menuAction(bar, before)) {
        bar->insertMenu(next, menu);
    } else {
        bar->addMenu(menu);
    }
    return menu;
}

QMenu* addMenuAfter(QMenuBar* bar, const QString& title, const QString& objectName, const QString& after) {
    auto* menu = new QMenu(title, bar);
    menu->setObjectName(objectName);
    const QList<QAction*> actions = bar->actions();
    // indexOf(nullptr) is -1 when no menu has the title `after`; that case and an `after` that is
    // already last both append.
    const qsizetype position = actions.indexOf(menuAction(bar, after));
    if (position >= 0 && position + 1 < actions.size()) {
        bar->insertMenu(actions.at(position + 1), menu);
    } else {
        bar->addMenu(menu);
    }
    return menu;
}

} // namespace Tessery
