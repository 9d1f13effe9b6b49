#pragma once

#include <QString>

class QGroupBox;
class QLayout;

namespace Tessery {

// The measures the preference panes share, in device-independent pixels.
inline constexpr int paneMargin = 20;
inline constexpr int paneWidth = 600;
inline constexpr int groupWidth = 400;
inline constexpr int formWidth = 350;

// A titled group box, `groupWidth` wide, holding `form` at `formWidth` with the
// default margin around it.
QGroupBox* groupBox(const QString& title, QLayout* form, const QString& objectName);

} // namespace Tessery
