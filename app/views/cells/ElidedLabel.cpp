/*
 * Draws a QLabel's text cut to fit its current width with a trailing ellipsis, and uses the whole
 * text as the tooltip only while the text is cut. Both paintEvent and updateToolTip get the cut
 * text from shownText, so what is drawn and what the tooltip compares against always match.
 */
#include "app/views/cells/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace Tessery {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    // Plain text format means the string that is measured and elided is the same string that
    // text() returns.
    setTextFormat(Qt::PlainText);
}

QSize ElidedLabel::minimumSizeHint() const {
    // The minimum width is the width of an ellipsis plus the margins, unless the whole text's own
    // hint is narrower, so a short text never asks for more room than itself.
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    return {std::min(whole.width(),
                     fontMetrics().horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right()),
            whole.height()};
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip() {
    // Only resizeEvent calls this, so the tooltip is worked out again each time the width changes.
    setToolTip(shownText() == text() ? QString() : text());
}

} // namespace Tessery
