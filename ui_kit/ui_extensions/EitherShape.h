#pragma once

#include <QPainterPath>
#include <QRectF>
#include <concepts>
#include <functional>

namespace TessUIExtensions {

// A shape: something that gives its outline in a rectangle.
template <typename S>
concept Shape = requires(const S& shape, const QRectF& rect) {
    { shape.path(rect) } -> std::convertible_to<QPainterPath>;
};

struct RectangleShape {
    QPainterPath path(const QRectF& rect) const {
        QPainterPath result;
        result.addRect(rect);
        return result;
    }
};

struct EllipseShape {
    QPainterPath path(const QRectF& rect) const {
        QPainterPath result;
        result.addEllipse(rect);
        return result;
    }
};

struct RoundedRectangleShape {
    double radius = 4;
    QPainterPath path(const QRectF& rect) const {
        QPainterPath result;
        result.addRoundedRect(rect, radius, radius);
        return result;
    }
};

// One of two shapes, chosen by a flag, drawn inset by `insetAmount` on every side.
// A change of the flag or the inset is not animated.
template <Shape First, Shape Second>
struct EitherShape {
    bool useFirst = true;
    First firstShape;
    Second secondShape;
    double insetAmount = 0;

    EitherShape(bool useFirst, First first, Second second, double insetAmount = 0)
        : useFirst(useFirst)
        , firstShape(std::move(first))
        , secondShape(std::move(second))
        , insetAmount(insetAmount) {}

    EitherShape(bool useFirst, const std::function<First()>& first, const std::function<Second()>& second)
        : EitherShape(useFirst, first(), second(), 0) {}

    QPainterPath path(const QRectF& rect) const {
        const QRectF inset = rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
        return useFirst ? QPainterPath(firstShape.path(inset)) : QPainterPath(secondShape.path(inset));
    }

    // A copy inset further by `amount` (for drawing a stroke inside the border).
    EitherShape inset(double amount) const {
        EitherShape copy = *this;
        copy.insetAmount += amount;
        return copy;
    }
};

} // namespace TessUIExtensions
