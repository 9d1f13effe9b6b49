/*
 * Paints the colour-tag cell by reading the tag from TableRole::colorTag and drawing it with
 * CellSymbols::paintColorTag.
 */
#include "app/views/cells/ColorTagDelegate.h"

#include "app/views/cells/CellSymbols.h"
#include "app/views/cells/TableRoles.h"

#include <QPalette>

namespace Tessery {

void ColorTagDelegate::paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                   const QPalette& palette, bool selected) const {
    // The outline for untagged rows is the text colour at 45% opacity; on selected rows it uses
    // the highlighted-text colour so it stays visible against the selection.
    QColor outline = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    outline.setAlphaF(0.45f);
    CellSymbols::paintColorTag(
        painter, rect, static_cast<Keelstone::ColorTag>(index.data(TableRole::colorTag).toInt()), outline);
}

} // namespace Tessery
