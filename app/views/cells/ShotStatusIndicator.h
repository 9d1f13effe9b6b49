#pragma once

#include "session_core/database/ShotStatus.h"

#include <QFontMetrics>
#include <QWidget>

class QPainter;

namespace Platform {
class UserDefaults;
}

namespace Tessery {

// A shot's status as a small dot in the status colour, with the status name as its
// tool tip and, while "showShotStatusText" is on, the name beside it.
class ShotStatusIndicator : public QWidget {
    Q_OBJECT

public:
    static inline const QString showTextKey = QStringLiteral("showShotStatusText");
    static constexpr qreal dotDiameter = 10;
    static constexpr int spacing = 6;

    // Follows "showShotStatusText" of `defaults` (off when null or unset).
    explicit ShotStatusIndicator(Keelstone::ShotStatus status, Platform::UserDefaults* defaults = nullptr,
                                 QWidget* parent = nullptr);

    Keelstone::ShotStatus status() const { return m_status; }
    void setStatus(Keelstone::ShotStatus status);
    bool showsText() const { return m_showText; }

    QSize sizeHint() const override;

    // Draws the indicator into `rect`: the dot, then the name when `showText`; centred
    // without the name, from the leading edge with it.
    static void paint(QPainter& painter, const QRectF& rect, Keelstone::ShotStatus status, bool showText,
                      const QColor& textColor);
    static QSize sizeFor(Keelstone::ShotStatus status, bool showText, const QFontMetrics& metrics);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setShowText(bool showText);

    Keelstone::ShotStatus m_status;
    bool m_showText = false;
};

} // namespace Tessery
