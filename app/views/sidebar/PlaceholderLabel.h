#pragma once

#include <QWidget>

namespace Tessery {

// A symbol and a text side by side in the placeholder colour, inset from the leading
// edge by a padding that may fall between pixels (8.5 points is 17 pixels on a 2×
// screen): drawn by hand, since layouts place widgets on whole pixels.
class PlaceholderLabel : public QWidget {
    Q_OBJECT

public:
    PlaceholderLabel(QString symbol, QString text, qreal leadingPadding, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolExtent() const;

    QString m_symbol;
    QString m_text;
    qreal m_leadingPadding;
};

} // namespace Tessery
