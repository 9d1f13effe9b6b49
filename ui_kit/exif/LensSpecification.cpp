/*
 * Holds a lens's focal-length and aperture measures and moves them to and from a four-number text.
 * storedPair maps each measure to a pair of numbers and measureFromStoredPair maps it back, with 0
 * standing for an absent number. textForm and description write the pairs, and fromTextForm and
 * fromJson read them. Display text is left to LensSpecificationFormat, which formatted builds from
 * the given choices.
 */
#include "ui_kit/exif/LensSpecification.h"

#include "ui_kit/exif/LensSpecificationFormat.h"
#include "ui_kit/exif/NumberText.h"
#include "ui_kit/exif/SerializationError.h"

#include <QStringList>
#include <cmath>

namespace Stopwise {

std::optional<LensValues> lensValues(int rawValue) {
    // Accepts exactly 0 to 3, the raw values of the four enumerators; any other integer gives
    // nothing.
    if (rawValue < 0 || rawValue > 3) {
        return std::nullopt;
    }
    return static_cast<LensValues>(rawValue);
}

std::vector<double> LensSpecification::Measure::values() const {
    switch (m_kind) {
    case Kind::fixed:
        return {m_lower};
    case Kind::range:
        return {m_lower, m_upper};
    case Kind::notSpecified:
        break;
    }
    return {};
}

// A fixed measure stores its value at both ends, so lowerValue and upperValue both return it.
std::optional<double> LensSpecification::Measure::lowerValue() const {
    return m_kind == Kind::notSpecified ? std::nullopt : std::optional(m_lower);
}

std::optional<double> LensSpecification::Measure::upperValue() const {
    return m_kind == Kind::notSpecified ? std::nullopt : std::optional(m_upper);
}

QString LensSpecification::Measure::description() const {
    switch (m_kind) {
    case Kind::fixed:
        return localizedNumber(m_lower);
    case Kind::range:
        // A range with equal ends shows one number, the same as a fixed measure.
        if (m_lower == m_upper) {
            return localizedNumber(m_lower);
        }
        return localizedNumber(m_lower) + QLatin1Char('-') + localizedNumber(m_upper);
    case Kind::notSpecified:
        break;
    }
    return {};
}

bool LensSpecification::Measure::operator==(const Measure& other) const {
    if (m_kind != other.m_kind) {
        return false;
    }
    switch (m_kind) {
    case Kind::fixed:
        return m_lower == other.m_lower;
    case Kind::range:
        return m_lower == other.m_lower && m_upper == other.m_upper;
    case Kind::notSpecified:
        break;
    }
    // Two measures that are both not specified are equal, whatever numbers they hold.
    return true;
}

namespace {

LensSpecification::Measure measureFrom(double first, std::optional<double> second) {
    return second ? LensSpecification::Measure::range(first, *second)
                  : LensSpecification::Measure::fixed(first);
}

// The two numbers a measure is stored as: a fixed value and 0, min and max, or 0 and 0.
std::pair<double, double> storedPair(const LensSpecification::Measure& measure) {
    switch (measure.kind()) {
    case LensSpecification::Measure::Kind::fixed:
        return {*measure.lowerValue(), 0};
    case LensSpecification::Measure::Kind::range:
        return {*measure.lowerValue(), *measure.upperValue()};
    case LensSpecification::Measure::Kind::notSpecified:
        break;
    }
    return {0, 0};
}

// Reverses storedPair: (0, 0) is not specified, (0, 50), (50, 0) and (50, 50) are all fixed at 50,
// and (24, 70) is a range. A range with equal ends or a zero lower end therefore comes back as
// fixed, and operator== does not count that as equal to the range.
LensSpecification::Measure measureFromStoredPair(double a, double b) {
    if (a == 0 && b == 0) {
        return LensSpecification::Measure::notSpecified();
    }
    if (a == 0) {
        return LensSpecification::Measure::fixed(b);
    }
    if (b == 0 || b == a) {
        return LensSpecification::Measure::fixed(a);
    }
    return LensSpecification::Measure::range(a, b);
}

// The shortest decimal text that reads back to the same number, with ".0" after a
// whole number.
QString shortestDecimal(double value) {
    // QString::number ignores the locale, so the point is always '.'. For example, 24 becomes
    // "24.0" and 2.8 stays "2.8"; an exponent or infinity form is left alone.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace

LensSpecification::LensSpecification(double focalLength, std::optional<double> focalLength2, double aperture,
                                     std::optional<double> aperture2)
    : focalLength(measureFrom(focalLength, focalLength2))
    , aperture(measureFrom(aperture, aperture2)) {}

QString LensSpecification::formatted(LensValues focalLengthValues, LensValues apertureValues,
                                     ApertureFormat::Style apertureStyle) const {
    return LensSpecificationFormat(focalLengthValues, apertureValues, apertureStyle).format(*this);
}

QString LensSpecification::description() const {
    // Goes through the stored pair, so a fixed 24 shows its second number as 0.0.
    const auto [f1, f2] = storedPair(focalLength);
    const auto [a1, a2] = storedPair(aperture);
    return QStringLiteral("Lens (%1 %2 %3 %4)")
        .arg(shortestDecimal(f1), shortestDecimal(f2), shortestDecimal(a1), shortestDecimal(a2));
}

QString LensSpecification::textForm() const {
    const auto [f1, f2] = storedPair(focalLength);
    const auto [a1, a2] = storedPair(aperture);
    return QStringList{localizedNumber(f1), localizedNumber(f2), localizedNumber(a1), localizedNumber(a2)}
        .join(QLatin1Char(' '));
}

LensSpecification LensSpecification::fromTextForm(const QString& text) {
    // Missing pieces and pieces that do not read count as 0.
    const QStringList pieces = text.split(QLatin1Char(' '));
    double numbers[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < 4 && i < pieces.size(); ++i) {
        numbers[i] = readNumber(pieces.at(i)).value_or(0);
    }
    return LensSpecification(measureFromStoredPair(numbers[0], numbers[1]),
                             measureFromStoredPair(numbers[2], numbers[3]));
}

LensSpecification LensSpecification::fromJson(const QJsonValue& value) {
    if (!value.isString()) {
        throw TypeMismatchError(QStringLiteral("Lens data is stored as a text."));
    }
    return fromTextForm(value.toString());
}

} // namespace Stopwise
