/*
 * Paints one square symbol image centred in the widget, coloured from its foreground role in the
 * Active group, or in the Disabled group while disabled. setSymbol triggers a repaint, and the
 * size hint is the extent on both sides.
 */
#include "ui_kit/ui_extensions/SymbolLabel.h"

#include "ui_kit/ui_extensions/Symbols.h"

#include <QPainter>

namespace TessUIExtensions {

SymbolLabel::SymbolLabel(const QString& symbol, int extent, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_extent(extent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(symbol);
}

void SymbolLabel::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    update();
}

QColor SymbolLabel::color() const {
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
}

QSize SymbolLabel::sizeHint() const {
    return {m_extent, m_extent};
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage image = symbolImage(m_symbol, QSize(m_extent, m_extent), color(), devicePixelRatioF());
    // The image is centred by its logical extent, so a 16-pixel symbol in a 20 × 20 widget is
    // drawn at (2, 2).
    painter.drawImage(QPointF((width() - m_extent) / 2.0, (height() - m_extent) / 2.0), image);
}

} // namespace TessUIExtensions
