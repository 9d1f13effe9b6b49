#pragma once

#include <QWidget>

namespace TessUIExtensions {

// A symbol drawn in the widget's foreground colour role (by default the window text) at a
// fixed size; it takes the colour each time it is painted, so it follows palette changes.
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    explicit SymbolLabel(const QString& symbol, int extent = 16, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // The colour the symbol is drawn in now.
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_extent;
};

} // namespace TessUIExtensions
