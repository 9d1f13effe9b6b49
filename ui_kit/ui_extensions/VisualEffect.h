#pragma once

#include "ui_kit/ui_extensions/Interpolation.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

class QWidget;

namespace TessUIExtensions {

// The middle value of a three-point interpolation, and the control value of a
// Bézier one: they tell the interpolated effects' forms apart.
struct Through {
    double value;
};
struct Control {
    double value;
};

// Effects on a drawn view whose strength follows a progress value: an offset, a
// uniform scale about the centre, a blur and an opacity. Each operation returns a
// copy with that effect set.
struct VisualEffect {
    QPointF offset;
    double scale = 1;
    double blurRadius = 0;
    double opacity = 1;

    VisualEffect interpolatedOffset(double from, double to, double progress) const {
        return withOffset(interpolate(from, to, progress));
    }
    VisualEffect interpolatedOffset(double from, double to, Through through, double progress) const {
        return withOffset(interpolate(from, to, through.value, progress));
    }
    VisualEffect interpolatedOffset(double from, double to, Control control, double progress) const {
        return withOffset(interpolateBezier(from, to, control.value, progress));
    }

    VisualEffect interpolatedScale(double from, double to, double progress) const {
        return withScale(interpolate(from, to, progress));
    }
    VisualEffect interpolatedScale(double from, double to, Through through, double progress) const {
        return withScale(interpolate(from, to, through.value, progress));
    }
    VisualEffect interpolatedScale(double from, double to, Control control, double progress) const {
        return withScale(interpolateBezier(from, to, control.value, progress));
    }

    VisualEffect interpolatedBlur(double from, double to, double progress) const {
        return withBlur(interpolate(from, to, progress));
    }
    VisualEffect interpolatedBlur(double from, double to, Through through, double progress) const {
        return withBlur(interpolate(from, to, through.value, progress));
    }
    VisualEffect interpolatedBlur(double from, double to, Control control, double progress) const {
        return withBlur(interpolateBezier(from, to, control.value, progress));
    }

    VisualEffect interpolatedOpacity(double from, double to, double progress) const {
        return withOpacity(interpolate(from, to, progress));
    }
    VisualEffect interpolatedOpacity(double from, double to, Through through, double progress) const {
        return withOpacity(interpolate(from, to, through.value, progress));
    }
    VisualEffect interpolatedOpacity(double from, double to, Control control, double progress) const {
        return withOpacity(interpolateBezier(from, to, control.value, progress));
    }

    // The offset and the scale about the centre of `bounds`, for a painter.
    QTransform transform(const QRectF& bounds) const;

    // Applies the blur or opacity to a widget as its graphics effect (a blur wins
    // when both are set, as a widget takes one effect) and moves it by the offset
    // from `origin`.
    void apply(QWidget* widget, const QPoint& origin) const;

private:
    VisualEffect withOffset(double v) const {
        VisualEffect copy = *this;
        copy.offset = QPointF(v, v);
        return copy;
    }
    VisualEffect withScale(double v) const {
        VisualEffect copy = *this;
        copy.scale = v;
        return copy;
    }
    VisualEffect withBlur(double v) const {
        VisualEffect copy = *this;
        copy.blurRadius = v;
        return copy;
    }
    VisualEffect withOpacity(double v) const {
        VisualEffect copy = *this;
        copy.opacity = v;
        return copy;
    }
};

} // namespace TessUIExtensions
