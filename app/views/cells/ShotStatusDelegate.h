#pragma once

#include "app/views/cells/SymbolDelegate.h"

namespace Tessery {

// The overview's status cell: ShotStatusIndicator's dot (and name, while shown) for
// the row's status (TableRole::shotStatus).
class ShotStatusDelegate : public SymbolDelegate {
    Q_OBJECT

public:
    using SymbolDelegate::SymbolDelegate;

    void setShowText(bool showText) { m_showText = showText; }
    bool showsText() const { return m_showText; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index, const QPalette& palette,
                     bool selected) const override;

private:
    bool m_showText = false;
};

} // namespace Tessery
