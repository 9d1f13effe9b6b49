#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace Tessery {

// The colours a status figure is drawn in: the label hierarchy (primary full text,
// secondary dimmed, quaternary faintest) from the palette, or a named status colour.
enum class LabelColor {
    inherited,
    primary,
    secondary,
    quaternary,
    red,
    orange,
    gray,
    green,
    blue,
};

// The colour for `role`; `inherited` and `primary` give the palette's text colour.
QColor labelColor(LabelColor role, const QPalette& palette);

// Draws `widget`'s text in `role`; inherited and primary follow the parent's palette.
void setLabelColor(QWidget* widget, LabelColor role);

} // namespace Tessery
