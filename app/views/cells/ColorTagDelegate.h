#pragma once

#include "app/views/cells/SymbolDelegate.h"

namespace Tessery {

// The colour-tag cell: a square in the tag's colour (TableRole::colorTag).
class ColorTagDelegate : public SymbolDelegate {
    Q_OBJECT

public:
    using SymbolDelegate::SymbolDelegate;

protected:
    void paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index, const QPalette& palette,
                     bool selected) const override;
};

} // namespace Tessery
