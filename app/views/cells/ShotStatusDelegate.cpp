/*
 * Paints the overview's status cell with ShotStatusIndicator's static paint and sizeFor, so the
 * cell and the widget look the same. m_showText chooses between the dot alone and the dot with its
 * name.
 */
#include "app/views/cells/ShotStatusDelegate.h"

#include "app/views/cells/ShotStatusIndicator.h"
#include "app/views/cells/TableRoles.h"

#include <QPalette>

namespace Tessery {

namespace {

// The model gives the status as an int in TableRole::shotStatus.
Keelstone::ShotStatus statusOf(const QModelIndex& index) {
    return Keelstone::ShotStatus(index.data(TableRole::shotStatus).toInt());
}

} // namespace

QSize ShotStatusDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // This adds 8 units of width and 4 of height around the indicator's own size: for the dot
    // alone and a 16-unit line height, the hint is 18 × 20.
    return ShotStatusIndicator::sizeFor(statusOf(index), m_showText, option.fontMetrics) + QSize(8, 4);
}

void ShotStatusDelegate::paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                     const QPalette& palette, bool selected) const {
    // On selected rows the name is drawn in the highlighted-text colour.
    ShotStatusIndicator::paint(painter, rect, statusOf(index), m_showText,
                               palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
}

} // namespace Tessery
