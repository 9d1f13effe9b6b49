#pragma once

#include "app/views/cells/SymbolDelegate.h"

namespace Tessery {

// The rating cell: five stars, as many filled as the file's rating (TableRole::starRating).
class StarRatingDelegate : public SymbolDelegate {
    Q_OBJECT

public:
    using SymbolDelegate::SymbolDelegate;

protected:
    void paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index, const QPalette& palette,
                     bool selected) const override;
};

} // namespace Tessery
