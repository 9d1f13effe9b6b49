/*
 * Blends two colours channel by channel into one opaque colour.
 */
#include "ui_kit/ui_extensions/ColorMix.h"

namespace TessUI {

QColor mixed(const QColor& front, const QColor& back, qreal amount) {
    // Linear per channel: red 1.0 over 0.0 at 0.15 gives 0.15; alpha is dropped.
    return QColor::fromRgbF(front.redF() * amount + back.redF() * (1 - amount),
                            front.greenF() * amount + back.greenF() * (1 - amount),
                            front.blueF() * amount + back.blueF() * (1 - amount));
}

} // namespace TessUI
