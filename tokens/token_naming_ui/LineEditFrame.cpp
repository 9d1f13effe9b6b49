/*
 * Builds one frame option shaped like a line edit's and uses it three ways: to read the frame
 * width, to compute a line-edit height, and to paint either the style's own panel or a hand-drawn
 * rounded one.
 */
#include "tokens/token_naming_ui/LineEditFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>

namespace QuillmarkUI {

namespace {

QStyleOptionFrame frameOption(const QWidget& field) {
    QStyleOptionFrame option;
    option.initFrom(&field);
    // The width comes from the style's default frame metric, measured with this same option.
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return option;
}

} // namespace

int lineEditFrameWidth(const QWidget& field) {
    return frameOption(field).lineWidth;
}

int lineEditHeight(const QWidget& field) {
    // As a line edit sizes itself: a line of text, its vertical margins, then the style's frame.
    const QStyleOptionFrame option = frameOption(field);
    const int iconSize = field.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &field);
    // The text line is the larger of the font height and max(14, icon size − 2), plus 2. Font
    // height 16 with a 16-pixel icon gives max(16, 14) + 2 = 18.
    const int text = std::max(field.fontMetrics().height(), std::max(14, iconSize - 2)) + 2;
    // The style adds its frame and margins around a 100-wide box of that height; only the height
    // is kept.
    return field.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(100, text), &field).height();
}

void paintLineEditFrame(QWidget& field, BezelStyle style) {
    QPainter painter(&field);
    QStyleOptionFrame option = frameOption(field);
    if (style == BezelStyle::squareBezel) {
        field.style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &field);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel antialiased pen falls on whole pixels inside the
    // widget.
    const QRectF shape = QRectF(field.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool focused = option.state & QStyle::State_HasFocus;
    const QPalette& palette = field.palette();
    painter.setBrush(palette.brush(QPalette::Base));
    painter.setPen(
        QPen(focused ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid), focused ? 2 : 1));
    // Capped at 6 and at half the height, so a short field becomes a pill.
    const qreal radius = std::min(6.0, shape.height() / 2);
    // The 2-pixel focus pen is inset another half pixel so its outer edge stays inside the widget.
    painter.drawRoundedRect(focused ? shape.adjusted(0.5, 0.5, -0.5, -0.5) : shape, radius, radius);
}

} // namespace QuillmarkUI
