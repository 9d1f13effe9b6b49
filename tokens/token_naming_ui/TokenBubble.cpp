/*
 * Measures and paints the token objects of a token control's text document. For each object
 * position the control's appearance() supplies the title, style, menu flag and selection state,
 * and this code turns them into a size and a drawing. Bubble styles get inner padding, a gap on
 * each side and, when there is a menu, room for a small down arrow; the `none` style is bare text
 * with a one-unit margin. intrinsicSize and drawObject must use the same sums, and
 * menuIndicatorRect gives the arrow's area again so that a click in the control can be matched to
 * it.
 */
#include "tokens/token_naming_ui/TokenBubble.h"

#include "foundation/color/Contrast.h"
#include "tokens/token_naming_ui/TokenControl.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace QuillmarkUI {

namespace {

constexpr qreal bubblePadding = 6;
constexpr qreal plainPadding = 1;
constexpr qreal indicatorWidth = 12;
// Room on each side of a bubble, so that neighbouring bubbles and the text between them ("/",
// "_") stand apart as letters do.
constexpr qreal bubbleGap = 3;

bool isBubble(TokenStyle style) {
    return style != TokenStyle::none;
}

// Half the rect's height gives fully round ends for default and rounded, squared gets a fixed
// radius of 3, and plainSquared and none get square corners; plainSquared is still drawn as a
// bubble, only without a border.
qreal cornerRadius(TokenStyle style, const QRectF& rect) {
    switch (style) {
    case TokenStyle::default_:
    case TokenStyle::rounded:
        return rect.height() / 2;
    case TokenStyle::squared:
        return 3;
    case TokenStyle::plainSquared:
    case TokenStyle::none:
        break;
    }
    return 0;
}

} // namespace

TokenBubble::TokenBubble(const TokenControl& control)
    : m_control(control) {}

QSizeF TokenBubble::intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) {
    const TokenControl::Appearance look = m_control.appearance(format, position);
    const QFontMetricsF metrics(document->defaultFont());
    const qreal textWidth = metrics.horizontalAdvance(look.title);
    // The `none` style is plain text, one unit of padding on each side and no extra height.
    if (!isBubble(look.style)) {
        return {textWidth + 2 * plainPadding, metrics.height()};
    }
    const qreal indicator = look.hasMenu ? indicatorWidth : 0;
    // Worked example: a title 40 wide with a menu gives 40 + 2*6 + 12 + 2*3 = 70, or 58 without a
    // menu; the height is the font's line height plus 2.
    return {textWidth + 2 * bubblePadding + indicator + 2 * bubbleGap, metrics.height() + 2};
}

void TokenBubble::drawObject(QPainter* painter, const QRectF& objectRect, QTextDocument* document,
                             int position, const QTextFormat& format) {
    const TokenControl::Appearance look = m_control.appearance(format, position);
    // Drawing leaves out the gap that intrinsicSize reserved, so a bubble is inset by bubbleGap on
    // each side of its object rect while plain text uses the whole rect.
    const QRectF rect = isBubble(look.style) ? objectRect.adjusted(bubbleGap, 0, -bubbleGap, 0) : objectRect;
    const QPalette& palette = m_control.palette();
    const QPalette::ColorGroup group = m_control.selectionColorGroup();
    const QColor selectedText = palette.color(group, QPalette::HighlightedText);
    // The pill takes the selection colour, deepened where needed so that its title reads.
    const QColor selection =
        TessColor::readableColor(palette.color(group, QPalette::Highlight), selectedText);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(document->defaultFont());

    QRectF textRect = rect.adjusted(plainPadding, 0, -plainPadding, 0);
    if (isBubble(look.style)) {
        // Inset by half a unit so the antialiased one-unit border falls inside the rect rather
        // than straddling its edge.
        const QRectF shape = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = look.selected ? selection : palette.color(QPalette::Highlight);
        QColor border = fill.darker(115);
        // An unselected bubble is a faint tint of the highlight colour (alpha 50) with a
        // half-strength border (alpha 130); a selected one is opaque.
        if (!look.selected) {
            fill.setAlpha(50);
            border.setAlpha(130);
        }
        painter->setBrush(fill);
        painter->setPen(look.style == TokenStyle::plainSquared ? QPen(Qt::NoPen) : QPen(border, 1));
        const qreal radius = cornerRadius(look.style, shape);
        painter->drawRoundedRect(shape, radius, radius);
        // The title starts after the left padding and stops before the right padding and, when
        // there is a menu, the arrow's width, so a long title is clipped before the arrow.
        textRect = rect.adjusted(bubblePadding, 0, -bubblePadding - (look.hasMenu ? indicatorWidth : 0), 0);
    } else if (look.selected) {
        // A selected plain-text object gets a solid selection background in place of a pill.
        painter->fillRect(rect, selection);
    }

    const QColor textColor = look.selected ? selectedText : palette.color(QPalette::Text);
    painter->setPen(textColor);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, look.title);

    if (look.hasMenu && isBubble(look.style)) {
        const QRectF arrow = menuIndicatorRect(objectRect);
        // The arrow's centre sits 1.5 left of the indicator rect's centre, because that rect
        // reaches into the bubble's right padding.
        const QPointF centre = arrow.center() - QPointF(bubblePadding / 4, 0);
        QPainterPath path;
        path.moveTo(centre + QPointF(-3, -1.5));
        path.lineTo(centre + QPointF(0, 1.5));
        path.lineTo(centre + QPointF(3, -1.5));
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(textColor, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(path);
    }
    painter->restore();
}

QRectF TokenBubble::menuIndicatorRect(const QRectF& objectRect) {
    const QRectF rect = objectRect.adjusted(bubbleGap, 0, -bubbleGap, 0);
    // 12 + 6/2 = 15 wide: the arrow's own width plus half the right padding, measured from the
    // bubble's inset right edge, matching the inset drawObject uses.
    const qreal width = indicatorWidth + bubblePadding / 2;
    return {rect.right() - width, rect.top(), width, rect.height()};
}

} // namespace QuillmarkUI
