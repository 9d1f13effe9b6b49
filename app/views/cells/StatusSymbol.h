#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace Tessery {

// The few symbols the status views draw, drawn as shapes so that they take any colour
// and scale with the screen.
enum class StatusSymbol {
    square,
    squareFill,
    star,
    starFill,
    circle,
    checkmarkCircle,
    circleSlash,
};

// The symbol's name as the views ask for it ("square.fill", "circle.slash", ...).
QString symbolName(StatusSymbol symbol);

// Draws `symbol` centred in the largest square inside `rect`.
void paintStatusSymbol(QPainter& painter, StatusSymbol symbol, const QRectF& rect, const QColor& color);

// One symbol as a widget, sized to its font's line height.
class StatusSymbolView : public QWidget {
    Q_OBJECT

public:
    StatusSymbolView(StatusSymbol symbol, const QColor& color, QWidget* parent = nullptr);

    StatusSymbol symbol() const { return m_symbol; }
    const QColor& color() const { return m_color; }
    void setSymbol(StatusSymbol symbol, const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusSymbol m_symbol;
    QColor m_color;
};

} // namespace Tessery
