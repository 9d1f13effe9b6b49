/*
 * Turns an f-number into aperture text and back. apertureNumberText picks the digits,
 * prefixedAperture puts the style's prefix in front, and ApertureFormat::format chains the two;
 * the lens line uses the same helpers to prefix a whole range once. Strategy::parse trims the text
 * down to its digits and full stops and hands it to readNumber. toJson and fromJson store only the
 * style, under its raw name, and qHash hashes the style alone, matching operator==.
 */
#include "ui_kit/exif/ApertureFormat.h"

#include "ui_kit/exif/NumberText.h"
#include "ui_kit/exif/SerializationError.h"

#include <QHashFunctions>
#include <cmath>

namespace Stopwise {

namespace {

// The decimal digits and the full stop: what is left standing at either end of an
// aperture text before it is read.
bool isApertureParseCharacter(QChar c) {
    return c.category() == QChar::Number_DecimalDigit || c == QLatin1Char('.');
}

} // namespace

QString rawValue(ApertureFormat::Style style) {
    switch (style) {
    case ApertureFormat::Style::plain:
        return QStringLiteral("plain");
    case ApertureFormat::Style::fStop:
        return QStringLiteral("fStop");
    case ApertureFormat::Style::fancy:
        return QStringLiteral("fancy");
    case ApertureFormat::Style::ratio:
        return QStringLiteral("ratio");
    }
    // Reached only for a value outside the four enumerators; the empty text it gives matches no
    // style in apertureStyle.
    return {};
}

// Compares the text against the raw name of each of the four styles in turn; an empty or unknown
// text gives nothing.
std::optional<ApertureFormat::Style> apertureStyle(const QString& rawValue) {
    for (const auto style : {ApertureFormat::Style::plain, ApertureFormat::Style::fStop,
                             ApertureFormat::Style::fancy, ApertureFormat::Style::ratio}) {
        if (Stopwise::rawValue(style) == rawValue) {
            return style;
        }
    }
    return std::nullopt;
}

QString prefix(ApertureFormat::Style style) {
    switch (style) {
    case ApertureFormat::Style::plain:
        return {};
    case ApertureFormat::Style::fStop:
        return QStringLiteral("f/");
    case ApertureFormat::Style::fancy:
        return QString(QChar(0x0192));
    case ApertureFormat::Style::ratio:
        return QStringLiteral("1") + QChar(0x2236);
    }
    return {};
}

QString apertureNumberText(double fNumber) {
    if (!(fNumber > 0) || !std::isfinite(fNumber)) {
        return {};
    }
    // From 8 up the number is rounded, and below 8 it is cut to one decimal: 11.3 gives 11, and
    // 1.45 becomes 14.5 after multiplying by ten, truncates to 14 and shows as 1.4.
    const double shown = fNumber >= 8 ? roundedHalfAwayFromZero(fNumber) : std::trunc(fNumber * 10) / 10;
    return localizedNumber(shown);
}

QString prefixedAperture(const QString& numberText, ApertureFormat::Style style) {
    return numberText.isEmpty() ? QString() : prefix(style) + numberText;
}

QString apertureNumberText(double fNumber, ApertureFormat::Style style) {
    return prefixedAperture(apertureNumberText(fNumber), style);
}

QString ApertureFormat::format(double fNumber) const {
    return apertureNumberText(fNumber, style);
}

double ApertureFormat::Strategy::parse(const QString& text) const {
    if (text.isEmpty()) {
        throw ParseError(ParseFailure::emptyString);
    }
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only the two ends are trimmed, so "f/2.8" reads as "2.8"; a leading minus is a non-digit
    // too, so "-2" reads as 2.
    while (begin < end && !isApertureParseCharacter(text.at(begin))) {
        ++begin;
    }
    while (end > begin && !isApertureParseCharacter(text.at(end - 1))) {
        --end;
    }
    const std::optional<double> number = readNumber(text.mid(begin, end - begin));
    if (!number) {
        throw ParseError(ParseFailure::couldNotParse);
    }
    // After trimming no sign is left, so in practice this catches a number that reads as 0.
    if (!(*number > 0)) {
        throw ParseError(ParseFailure::negativeNumber);
    }
    return *number;
}

QJsonObject ApertureFormat::toJson() const {
    // The strategy has no state and is written as an empty object; fromJson does not read it back.
    return {{QStringLiteral("parseStrategy"), QJsonObject()}, {QStringLiteral("style"), rawValue(style)}};
}

ApertureFormat ApertureFormat::fromJson(const QJsonObject& object) {
    // A missing or non-text "style" becomes an empty text and so leads to the error below.
    const std::optional<Style> style = apertureStyle(object.value(QStringLiteral("style")).toString());
    if (!style) {
        throw DataCorruptedError(QStringLiteral("The aperture style is not one of the known styles."));
    }
    return ApertureFormat(*style);
}

std::size_t qHash(const ApertureFormat& format, std::size_t seed) {
    return ::qHash(static_cast<int>(format.style), seed);
}

} // namespace Stopwise
