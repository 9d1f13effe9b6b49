/*
 * Picks a font whose digits all have the same advance width, so figures line up in columns.
 * useMonospacedDigits applies this choice to a widget, and tableDigitFont keeps the result for the
 * current application font.
 */
#include "app/views/cells/MonospacedDigits.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QWidget>
#include <optional>
#include <utility>

namespace Tessery {

QFont monospacedDigitFont(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    // Each digit from 1 to 9 is compared with 0, and the first one that differs switches to the
    // system fixed-pitch font.
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero)) {
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            // The size is copied in whichever unit the source font uses: pointSizeF() is not
            // positive when the font is sized in pixels.
            if (font.pointSizeF() > 0) {
                fixed.setPointSizeF(font.pointSizeF());
            } else {
                fixed.setPixelSize(font.pixelSize());
            }
            // The fixed-pitch font also takes over the source font's weight, so bold figures stay
            // bold.
            fixed.setWeight(font.weight());
            return fixed;
        }
    }
    return font;
}

void useMonospacedDigits(QWidget* widget) {
    widget->setFont(monospacedDigitFont(widget->font()));
}

QFont tableDigitFont() {
    // This function-local cache keeps the source font next to its result and is rebuilt whenever
    // QGuiApplication::font() no longer equals the cached source font.
    static std::optional<std::pair<QFont, QFont>> cached;
    const QFont font = QGuiApplication::font();
    if (!cached || cached->first != font) {
        cached.emplace(font, monospacedDigitFont(font));
    }
    return cached->second;
}

} // namespace Tessery
