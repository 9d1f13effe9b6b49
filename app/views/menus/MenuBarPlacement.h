#pragma once

#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace Tessery {

// The top-level menu of the bar whose title reads `title` (mnemonic "&" ignored); a
// new one appended when the bar has none, or inserted before the menu titled `before`
// when that exists.
QMenu* findOrAddMenu(QMenuBar* bar, const QString& title, const QString& objectName,
                     const QString& before = {});

// A new top-level menu placed after the menu titled `after` (at the end when there is
// none).
QMenu* addMenuAfter(QMenuBar* bar, const QString& title, const QString& objectName, const QString& after);

// Adds a group of items to a menu at the place the menu keeps for it: right after the
// separator named `marker`, ahead of the items that follow it. A menu without that
// marker gets the group at its end, after a separator of its own.
class MenuGroup {
public:
    MenuGroup(QMenu* menu, const QString& marker);

    QMenu* menu() const { return m_menu; }
    QAction* addAction(const QString& text);
    QMenu* addMenu(const QString& title);
    void addSeparator();

private:
    QMenu* m_menu;
    // The item the group goes before; none: the end of the menu.
    QAction* m_before = nullptr;
};

} // namespace Tessery
