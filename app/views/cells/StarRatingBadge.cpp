/*
 * Draws a star rating, or the word "None", following a Layout that the constructor works out once.
 * sizeHint, paintEvent and the accessible name all read that Layout, and there is no setter, so
 * the rating is fixed for the widget's lifetime. The star size follows the widget's font.
 */
#include "app/views/cells/StarRatingBadge.h"

#include "app/data/formatting/Inflection.h"
#include "app/views/cells/LabelColor.h"
#include "app/views/cells/StatusSymbol.h"

#include <QPainter>
#include <algorithm>

namespace Tessery {

StarRatingBadge::Layout StarRatingBadge::layout(int starRating, StarStyle style, ZeroStarStyle zeroStyle) {
    // "None" is shown only for a rating of exactly 0 with the text style; negative ratings fall
    // through to the star layout.
    if (zeroStyle == ZeroStarStyle::text && starRating == 0) {
        return {true, 0, 0};
    }
    // displayStars always has five places, and hideStars has as many places as the rating. For
    // example, a rating of 7 with displayStars gives 5 places with 5 filled, 3 with hideStars
    // gives 3 and 3, and −2 with hideStars gives 0 and 0.
    const int places = style == StarStyle::displayStars ? 5 : std::max(starRating, 0);
    return {false, places, std::clamp(starRating, 0, places)};
}

StarRatingBadge::StarRatingBadge(int starRating, StarStyle style, ZeroStarStyle zeroStyle, QWidget* parent)
    : QWidget(parent)
    , m_layout(layout(starRating, style, zeroStyle)) {
    setObjectName(QStringLiteral("starRatingBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_layout.noneText) {
        setAccessibleName(tr("None"));
    } else {
        // The accessible name counts the filled stars, not the places.
        setAccessibleName(inflect(QStringLiteral("%lld stars"), m_layout.filled));
    }
}

int StarRatingBadge::starSide() const {
    // The small control size: a little below the line height.
    return std::max(8, fontMetrics().height() - 2);
}

QSize StarRatingBadge::sizeHint() const {
    if (m_layout.noneText) {
        return {fontMetrics().horizontalAdvance(tr("None")), fontMetrics().height()};
    }
    // The stars sit edge to edge with no gap between them, so five stars of side 14 need a width
    // of 70.
    return {starSide() * m_layout.places, fontMetrics().height()};
}

void StarRatingBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_layout.noneText) {
        painter.setPen(labelColor(LabelColor::primary, palette()));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, tr("None"));
        return;
    }
    const int side = starSide();
    // Integer division centres the stars vertically, with any odd unit left at the bottom.
    const int top = (height() - side) / 2;
    for (int i = 0; i < m_layout.places; ++i) {
        const bool filled = i < m_layout.filled;
        // Filled stars use the primary text colour and empty ones the faint quaternary colour.
        paintStatusSymbol(painter, filled ? StatusSymbol::starFill : StatusSymbol::star,
                          QRectF(i * side, top, side, side),
                          labelColor(filled ? LabelColor::primary : LabelColor::quaternary, palette()));
    }
}

} // namespace Tessery
