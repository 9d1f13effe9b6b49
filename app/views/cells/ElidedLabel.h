#pragma once

#include <QLabel>

namespace Tessery {

// A one-line label of the user's own text (a pattern's name) that asks for no more room
// than an ellipsis: where its column is narrower than the text, it shows the text's start
// and an ellipsis, and its tooltip the whole text. `text()` stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // What the label shows at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();
};

} // namespace Tessery
