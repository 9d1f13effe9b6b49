/*
 * Paints a symbol cell: the style draws the item's panel first, then the derived delegate's
 * paintSymbol draws over it.
 */
#include "app/views/cells/SymbolDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace Tessery {

void SymbolDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // Emptied so the style draws no text or icon beneath the symbol.
    panel.text.clear();
    panel.icon = {};
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);
    // A 40×20 cell leaves a 34×18 rectangle.
    const QRectF rect = QRectF(option.rect).adjusted(3, 1, -3, -1);
    paintSymbol(*painter, rect, index, option.palette, option.state.testFlag(QStyle::State_Selected));
}

} // namespace Tessery
