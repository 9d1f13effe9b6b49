/*
 * Shows a colour tag as a StatusSymbolView square: an outline for no tag and a fill for any other
 * tag. Because the outline for no tag takes its colour from the palette's text colour, the widget
 * picks its colour again whenever its palette changes.
 */
#include "app/views/cells/ColorTagBadge.h"

#include "app/data/formatting/ColorTagDisplay.h"
#include "app/views/cells/LabelColor.h"

#include <QEvent>

namespace Tessery {

StatusSymbol colorTagSymbol(Keelstone::ColorTag tag) {
    return tag == Keelstone::ColorTag::none ? StatusSymbol::square : StatusSymbol::squareFill;
}

QColor colorTagBadgeColor(Keelstone::ColorTag tag, const QPalette& palette) {
    return tag == Keelstone::ColorTag::none ? labelColor(LabelColor::primary, palette) : color(tag);
}

ColorTagBadge::ColorTagBadge(Keelstone::ColorTag tag, QWidget* parent)
    : StatusSymbolView(colorTagSymbol(tag), colorTagBadgeColor(tag, QPalette()), parent)
    , m_tag(tag) {
    setObjectName(QStringLiteral("colorTagBadge"));
    // The base class is built with a default QPalette before the widget has a palette of its own,
    // so setting the symbol again with palette() gives it the widget's real text colour.
    setSymbol(colorTagSymbol(tag), colorTagBadgeColor(tag, palette()));
}

void ColorTagBadge::changeEvent(QEvent* event) {
    // Only a palette change can alter the colour, but the base class still receives every event.
    if (event->type() == QEvent::PaletteChange) {
        setSymbol(colorTagSymbol(m_tag), colorTagBadgeColor(m_tag, palette()));
    }
    StatusSymbolView::changeEvent(event);
}

} // namespace Tessery
