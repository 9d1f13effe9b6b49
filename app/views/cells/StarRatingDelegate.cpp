/*
 * Paints the rating cell as five CellSymbols stars, reading the rating from TableRole::starRating.
 */
#include "app/views/cells/StarRatingDelegate.h"

#include "app/views/cells/CellSymbols.h"
#include "app/views/cells/TableRoles.h"

#include <QPalette>

namespace Tessery {

void StarRatingDelegate::paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                     const QPalette& palette, bool selected) const {
    // Filled stars use the text colour, or the highlighted-text colour when the row is selected,
    // and empty stars use the same colour at 45% opacity.
    const QColor filled = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor empty = filled;
    empty.setAlphaF(0.45f);
    CellSymbols::paintStars(painter, rect, index.data(TableRole::starRating).toInt(), filled, empty);
}

} // namespace Tessery
