/*
 * Finds and places top-level menus on a bar by their visible title, and inserts groups of items
 * inside a menu at a marker. Titles are compared with every "&" removed, so "&File" matches
 * "File". A MenuGroup finds its insertion point once, in its constructor, and each later add goes
 * before that same item.
 */
#include "app/views/menus/MenuBarPlacement.h"

#include <QMenu>
#include <QMenuBar>

namespace Tessery {

namespace {

QString plain(QString title) {
    return title.remove(QLatin1Char('&'));
}

// The bar's action of the top-level menu titled `title`, or nullptr.
QAction* menuAction(QMenuBar* bar, const QString& title) {
    // An empty title matches no menu, so the default `before` makes findOrAddMenu append.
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
    if (QAction* existing = menuAction(bar, title)) {
        return existing->menu();
    }
    auto* menu = new QMenu(title, bar);
    menu->setObjectName(objectName);
    // When `before` names no menu, the new menu is appended.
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
    // indexOf gives -1 when no menu is titled `after`. When that menu is last, position + 1 equals
    // the size. Either way the new menu is appended.
    const qsizetype position = actions.indexOf(menuAction(bar, after));
    if (position >= 0 && position + 1 < actions.size()) {
        bar->insertMenu(actions.at(position + 1), menu);
    } else {
        bar->addMenu(menu);
    }
    return menu;
}

MenuGroup::MenuGroup(QMenu* menu, const QString& marker)
    : m_menu(menu) {
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->objectName() == marker) {
            // When the marker is the last item, m_before is null, so the group is appended after
            // it.
            m_before = i + 1 < actions.size() ? actions.at(i + 1) : nullptr;
            return;
        }
    }
    // Without the marker, the group goes at the end, behind a separator of its own unless the menu
    // is empty. m_before stays null in that case.
    if (!actions.isEmpty()) {
        menu->addSeparator();
    }
}

QAction* MenuGroup::addAction(const QString& text) {
    auto* action = new QAction(text, m_menu);
    // A null m_before makes insertAction append, so the group keeps its order at the end.
    m_menu->insertAction(m_before, action);
    return action;
}

QMenu* MenuGroup::addMenu(const QString& title) {
    auto* submenu = new QMenu(title, m_menu);
    m_menu->insertMenu(m_before, submenu);
    return submenu;
}

void MenuGroup::addSeparator() {
    m_menu->insertSeparator(m_before);
}

} // namespace Tessery
