/*
 * Turns label roles into colours and applies them to a widget's text. The hierarchy roles are
 * derived from the palette passed in, while the named status colours come from InterfaceColor
 * whatever the palette is.
 */
#include "app/views/cells/LabelColor.h"

#include "app/data/formatting/InterfaceColor.h"

#include <QApplication>
#include <QWidget>

namespace Tessery {

QColor labelColor(LabelColor role, const QPalette& palette) {
    switch (role) {
    case LabelColor::inherited:
    case LabelColor::primary:
        return palette.color(QPalette::WindowText);
    case LabelColor::secondary:
        return palette.color(QPalette::PlaceholderText);
    case LabelColor::quaternary: {
        QColor faint = palette.color(QPalette::WindowText);
        // The quaternary colour is the window text colour at 25% opacity.
        faint.setAlphaF(0.25f);
        return faint;
    }
    case LabelColor::red:
        return InterfaceColor::red();
    case LabelColor::orange:
        return InterfaceColor::orange();
    case LabelColor::gray:
        return InterfaceColor::gray();
    case LabelColor::green:
        return InterfaceColor::green();
    case LabelColor::blue:
        return InterfaceColor::blue();
    }
    // This line is reached only for a value outside the listed enumerators, and it falls back to
    // the text colour.
    return palette.color(QPalette::WindowText);
}

void setLabelColor(QWidget* widget, LabelColor role) {
    if (role == LabelColor::inherited || role == LabelColor::primary) {
        // Setting an empty palette and then clearing WA_SetPalette returns the widget to
        // inheriting its parent's palette, instead of keeping a palette fixed at the moment of the
        // call.
        widget->setPalette(QPalette());
        widget->setAttribute(Qt::WA_SetPalette, false);
        return;
    }
    // The tint is derived from the parent's palette, or from the application palette for this
    // widget when it has no parent. Both WindowText and Text are set, so the label's text and any
    // item text in it get the same colour.
    const QPalette inherited =
        widget->parentWidget() ? widget->parentWidget()->palette() : QApplication::palette(widget);
    // Only the text role is set, so every other role stays inherited.
    QPalette tinted;
    tinted.setColor(QPalette::WindowText, labelColor(role, inherited));
    tinted.setColor(QPalette::Text, labelColor(role, inherited));
    widget->setPalette(tinted);
}

} // namespace Tessery
