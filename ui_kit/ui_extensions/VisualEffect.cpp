/*
 * Turns an effect's values into a painter transform, or into a widget's position and graphics
 * effect.
 */
#include "ui_kit/ui_extensions/VisualEffect.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace TessUIExtensions {

QTransform VisualEffect::transform(const QRectF& bounds) const {
    const QPointF centre = bounds.center();
    QTransform result;
    // Qt applies the last call to a point first: centre to origin, scale, back, then the offset,
    // so scale 2 about (50,50) takes (60,50) to (70,50).
    result.translate(offset.x(), offset.y());
    result.translate(centre.x(), centre.y());
    result.scale(scale, scale);
    result.translate(-centre.x(), -centre.y());
    return result;
}

void VisualEffect::apply(QWidget* widget, const QPoint& origin) const {
    widget->move(origin + offset.toPoint());
    if (blurRadius > 0) {
        auto* blur = new QGraphicsBlurEffect;
        blur->setBlurRadius(blurRadius);
        widget->setGraphicsEffect(blur);
    } else if (opacity < 1) {
        auto* effect = new QGraphicsOpacityEffect;
        effect->setOpacity(opacity);
        widget->setGraphicsEffect(effect);
    } else {
        widget->setGraphicsEffect(nullptr);
    }
}

} // namespace TessUIExtensions
