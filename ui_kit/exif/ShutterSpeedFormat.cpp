/*
 * Writes an exposure time as seconds or as a fraction of a second, optionally rounded, and reads
 * both forms back; only the rounding flag is stored and hashed.
 */
#include "ui_kit/exif/ShutterSpeedFormat.h"

#include "ui_kit/exif/NumberText.h"
#include "ui_kit/exif/SerializationError.h"
#include "ui_kit/exif/TrimUnits.h"

#include <QHashFunctions>
#include <cmath>

namespace Stopwise {

QString ShutterSpeedFormat::format(double seconds) const {
    // No exposure lasts no time, less than none or for ever: such a value is unknown.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        return {};
    }
    if (seconds < 1) {
        // Times under a second show their reciprocal: 0.004 gives "1/250s", and 0.003 gives
        // "1/333s" when rounded. Grouping is off, so 1/4000 shows no separator.
        double reciprocal = 1 / seconds;
        if (roundValue) {
            reciprocal = roundedHalfAwayFromZero(reciprocal);
        }
        return QStringLiteral("1/") + localizedNumber(reciprocal, false) + QLatin1Char('s');
    }
    // From one second up the value itself is shown; with rounding, 2.5 becomes "3s".
    const double shown = roundValue ? roundedHalfAwayFromZero(seconds) : seconds;
    return localizedNumber(shown) + QLatin1Char('s');
}

double ShutterSpeedFormat::Strategy::parse(const QString& text) const {
    if (text.isEmpty()) {
        throw ParseError(ParseFailure::emptyString);
    }
    const QString rest = trimmedOfLettersAndSpaces(text);
    if (rest.startsWith(QLatin1String("1/"))) {
        const std::optional<double> denominator = readNumber(rest.mid(2));
        if (!denominator || !(*denominator > 0) || !std::isfinite(*denominator)) {
            throw ParseError(ParseFailure::couldNotParse);
        }
        // "1/250" reads as 0.004; a zero, negative or infinite denominator does not read.
        return 1 / *denominator;
    }
    const std::optional<double> number = readNumber(rest);
    // Unlike the other formats, zero and negative values throw couldNotParse, not negativeNumber.
    if (!number || !(*number > 0) || !std::isfinite(*number)) {
        throw ParseError(ParseFailure::couldNotParse);
    }
    return *number;
}

QJsonObject ShutterSpeedFormat::toJson() const {
    return {{QStringLiteral("roundValue"), roundValue}, {QStringLiteral("parseStrategy"), QJsonObject()}};
}

ShutterSpeedFormat ShutterSpeedFormat::fromJson(const QJsonObject& object) {
    const QJsonValue roundValue = object.value(QStringLiteral("roundValue"));
    // A missing flag, or one that is not a boolean, throws.
    if (!roundValue.isBool()) {
        throw DataCorruptedError(QStringLiteral("The shutter-speed format has no rounding flag."));
    }
    return ShutterSpeedFormat(roundValue.toBool());
}

std::size_t qHash(const ShutterSpeedFormat& format, std::size_t seed) {
    return ::qHash(format.roundValue, seed);
}

} // namespace Stopwise
