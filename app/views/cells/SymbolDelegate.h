#pragma once

#include <QStyledItemDelegate>

namespace Tessery {

// A cell that draws a symbol instead of text: the item's background, selection and
// focus as the style draws them, then the symbol of the derived delegate.
class SymbolDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // Draws the symbol into `rect`, the cell inside its margins. `selected` rows draw
    // in the highlighted text colour where the symbol has no colour of its own.
    virtual void paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index,
                             const QPalette& palette, bool selected) const = 0;
};

} // namespace Tessery
