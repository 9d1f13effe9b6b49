#pragma once

#include <QString>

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

} // namespace Tessery
