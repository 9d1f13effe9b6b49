#pragma once

#include "app/views/SymbolDelegate.h"

namespace Tessery {

// The output-status cell of one pattern: whether the file's output exists, is missing
// or is not expected (TableRole::outputState).
class OutputStatusDelegate : public SymbolDelegate {
    Q_OBJECT

public:
    using SymbolDelegate::SymbolDelegate;

protected:
    void paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index, const QPalette& palette,
                     bool selected) const override;
};

} // namespace Tessery
