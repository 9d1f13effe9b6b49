#pragma once

#include <QAbstractButton>
#include <QBrush>
#include <QSizeF>

class QPainter;

namespace TessUIExtensions {

// The small icon button under a sidebar list: a bold, icon-only label in a fixed
// frame whose whole rectangle takes clicks. It has no pressed background or border:
// its label turns from the secondary to the primary text colour while pressed, and
// to the tertiary one while disabled. Keyboard focus draws a frame in the highlight colour.
class SidebarButton : public QAbstractButton {
    Q_OBJECT

public:
    // The frame the button takes in points. Widget geometry is whole pixels, so the
    // button lays out at 29 × 24.
    static constexpr QSizeF frameSize{28.5, 24};
    // That frame in whole pixels, as the button lays out.
    static QSize pixelFrameSize();

    enum class Foreground { primary, secondary, tertiary };

    // Background: the bar's own (nothing drawn); `background` any brush (Qt::transparent for clear).
    explicit SidebarButton(const QString& symbol, const QString& title = {}, QWidget* parent = nullptr);
    SidebarButton(const QString& symbol, const QString& title, const QBrush& background,
                  QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QBrush background() const { return m_background; }

    // The style the label is drawn in now.
    Foreground foreground() const;
    QColor foregroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawFocusFrame(QPainter& painter) const;

    QString m_symbol;
    QBrush m_background;
    bool m_defaultBackground;
};

} // namespace TessUIExtensions
