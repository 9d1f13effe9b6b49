/*
 * Paints a scroll bar's groove and slider with flat fills through fillOpaque, which splits each
 * fill into short bands drawn on the painting thread. The colour group comes from the option's
 * state, and every colour is derived from that group's window and button roles. The groove and its
 * one-pixel edge are drawn only when the groove sub-control is asked for. The slider is drawn
 * afterwards on top: an outline rect, a face inset by one pixel, and a light leading line.
 */
#include "ui_kit/ui_extensions/ScrollBarTrack.h"

#include "ui_kit/ui_extensions/ColorMix.h"
#include "ui_kit/ui_extensions/OpaqueFill.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace TessUI {

namespace {

// Disabled is checked before active, so a disabled bar in the active window still takes the
// Disabled group.
QPalette::ColorGroup colorGroup(const QStyleOption& option) {
    if (!option.state.testFlag(QStyle::State_Enabled)) {
        return QPalette::Disabled;
    }
    return option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

} // namespace

void drawScrollBarTrack(const QStyleOptionSlider& option, QPainter& painter, const QRect& slider) {
    const QPalette::ColorGroup group = colorGroup(option);
    const QColor window = option.palette.color(group, QPalette::Window);
    // Fusion's outline; the groove a step darker than the window, as Fusion's is.
    const QColor outline = window.darker(140);
    // darker(f) divides the colour's value by f/100. A window of value 240 gives an outline near
    // 171 and a groove near 209.
    const QColor groove = window.darker(115);
    const bool horizontal = option.orientation == Qt::Horizontal;
    const QRect& bar = option.rect;
    if (option.subControls.testFlag(QStyle::SC_ScrollBarGroove)) {
        fillOpaque(painter, bar, groove);
        // The edge towards the content beside the bar.
        fillOpaque(painter,
                   horizontal ? QRect(bar.left(), bar.top(), bar.width(), 1)
                              : QRect(bar.left(), bar.top(), 1, bar.height()),
                   outline);
    }
    if (!option.subControls.testFlag(QStyle::SC_ScrollBarSlider) || slider.isEmpty()) {
        return;
    }
    const bool onSlider = option.activeSubControls.testFlag(QStyle::SC_ScrollBarSlider);
    QColor face = option.palette.color(group, QPalette::Button).lighter(130);
    // Pressing is checked before hovering, so a slider that is both pressed and hovered takes the
    // highlight mix.
    if (onSlider && option.state.testFlag(QStyle::State_Sunken)) {
        face = mixed(option.palette.color(group, QPalette::Highlight), face, 0.4);
    } else if (onSlider && option.state.testFlag(QStyle::State_MouseOver)) {
        face = face.lighter(115);
    }
    fillOpaque(painter, slider, outline);
    // The outline fill under this inset face is what leaves the one-pixel border on every side.
    const QRect inside = slider.adjusted(1, 1, -1, -1);
    fillOpaque(painter, inside, face);
    // A faint light line along the slider's leading edge, as Fusion's inner contrast line.
    const QColor light = mixed(Qt::white, face, 0.12);
    fillOpaque(painter,
               horizontal ? QRect(inside.left(), inside.top(), inside.width(), 1)
                          : QRect(inside.left(), inside.top(), 1, inside.height()),
               light);
}

} // namespace TessUI
