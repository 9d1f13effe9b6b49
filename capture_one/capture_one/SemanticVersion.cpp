/*
 * Parses a version text into three 64-bit numbers by splitting at dots and keeping only the parts
 * that are whole decimal numbers; description prints them back joined by dots.
 */
#include "capture_one/capture_one/SemanticVersion.h"

#include <QStringList>
#include <limits>
#include <optional>
#include <vector>

namespace CaptureOne {

namespace {

// A whole decimal integer: one optional sign, then one or more ASCII digits, in range.
std::optional<qint64> wholeNumber(QStringView part) {
    bool negative = false;
    if (!part.isEmpty() && (part.front() == u'+' || part.front() == u'-')) {
        negative = part.front() == u'-';
        part = part.mid(1);
    }
    if (part.isEmpty()) {
        return std::nullopt;
    }
    // Accumulate toward the sign so that the most negative value still fits.
    qint64 value = 0;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        if (negative) {
            // The bound is tested before multiplying, so a text of twenty nines returns nullopt
            // instead of wrapping.
            if (value < (std::numeric_limits<qint64>::min() + digit) / 10) {
                return std::nullopt;
            }
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
                return std::nullopt;
            }
            value = value * 10 + digit;
        }
    }
    return value;
}

} // namespace

SemanticVersion::SemanticVersion(const QString& text) {
    std::vector<qint64> numbers;
    // Example: "16.x.6.1" keeps 16, 6 and 1, giving 16.6.1; an empty text keeps nothing and gives
    // 0.0.0.
    for (const QStringView part : QStringView(text).split(u'.')) {
        if (const auto number = wholeNumber(part)) {
            numbers.push_back(*number);
        }
    }
    major = numbers.size() > 0 ? numbers[0] : 0;
    minor = numbers.size() > 1 ? numbers[1] : 0;
    patch = numbers.size() > 2 ? numbers[2] : 0;
}

QString SemanticVersion::description() const {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

} // namespace CaptureOne
