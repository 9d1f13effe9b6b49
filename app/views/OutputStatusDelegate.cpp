/*
 * Draws each cell's output state, converting the integer from TableRole::outputState back to
 * OutputState; the selected flag is ignored.
 */
#include "app/views/OutputStatusDelegate.h"

#include "app/views/CellSymbols.h"
#include "app/views/TableRoles.h"

namespace Tessery {

void OutputStatusDelegate::paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                                       const QPalette& palette, bool) const {
    CellSymbols::paintOutputState(
        painter, rect, static_cast<OutputState>(index.data(TableRole::outputState).toInt()), palette);
}

} // namespace Tessery
