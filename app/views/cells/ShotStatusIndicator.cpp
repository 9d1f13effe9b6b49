/*
 * Shows a shot's status as a coloured dot, optionally followed by the status name. The static
 * sizeFor and paint functions hold all of the geometry and drawing and are also used by
 * ShotStatusDelegate, so the widget only adds its stored status and show-text flag. Each setter
 * returns early when the value is unchanged; otherwise it calls updateGeometry and update, because
 * the size hint depends on both values.
 */
#include "app/views/cells/ShotStatusIndicator.h"

#include "app/data/formatting/ShotStatusDisplay.h"
#include "app/views/cells/CellSymbols.h"
#include "platform/defaults/UserDefaults.h"

#include <QPainter>
#include <algorithm>

namespace Tessery {

ShotStatusIndicator::ShotStatusIndicator(Keelstone::ShotStatus status, Platform::UserDefaults* defaults,
                                         QWidget* parent)
    : QWidget(parent)
    , m_status(status) {
    setObjectName(QStringLiteral("shotStatusIndicator"));
    setToolTip(displayName(status));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // When defaults are given, the flag starts from the stored value, and the observer reads the
    // key again each time it changes.
    if (defaults) {
        m_showText = defaults->boolValue(showTextKey);
        defaults->observe(showTextKey, this,
                          [this, defaults] { setShowText(defaults->boolValue(showTextKey)); });
    }
}

void ShotStatusIndicator::setStatus(Keelstone::ShotStatus status) {
    if (status == m_status) {
        return;
    }
    m_status = status;
    setToolTip(displayName(status));
    // With the name shown, the width depends on which status it is, so the layout is asked to size
    // the widget again.
    updateGeometry();
    update();
}

void ShotStatusIndicator::setShowText(bool showText) {
    if (showText == m_showText) {
        return;
    }
    m_showText = showText;
    updateGeometry();
    update();
}

QSize ShotStatusIndicator::sizeHint() const {
    return sizeFor(m_status, m_showText, fontMetrics());
}

QSize ShotStatusIndicator::sizeFor(Keelstone::ShotStatus status, bool showText, const QFontMetrics& metrics) {
    const int dot = static_cast<int>(dotDiameter);
    // With the name shown, a name 40 units wide gives 10 + 6 + 40 = 56; the height is the larger
    // of the dot and the line height.
    const int width = showText ? dot + spacing + metrics.horizontalAdvance(displayName(status)) : dot;
    return {width, std::max(dot, metrics.height())};
}

void ShotStatusIndicator::paint(QPainter& painter, const QRectF& rect, Keelstone::ShotStatus status,
                                bool showText, const QColor& textColor) {
    const qreal y = rect.center().y();
    // Without the name, the dot is centred in the rect.
    if (!showText) {
        CellSymbols::paintStatusDot(painter, {rect.center().x(), y}, dotDiameter, color(status));
        return;
    }
    CellSymbols::paintStatusDot(painter, {rect.left() + dotDiameter / 2, y}, dotDiameter, color(status));
    // The name starts after the dot and the spacing, and is elided to the width that is left.
    const QRectF text = rect.adjusted(dotDiameter + spacing, 0, 0, 0);
    painter.save();
    painter.setPen(textColor);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(displayName(status), Qt::ElideRight,
                                                      static_cast<int>(text.width())));
    painter.restore();
}

void ShotStatusIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget draws its name in the palette's window text colour.
    paint(painter, rect(), m_status, m_showText, palette().color(QPalette::WindowText));
}

} // namespace Tessery
