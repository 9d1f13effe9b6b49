/*
 * Builds the one-line lens text from a LensSpecification. chosenNumbers picks a measure's numbers
 * by its LensValues setting. The focal-length and aperture helpers drop undefined numbers and join
 * the rest with an en dash. format joins the two parts with a blank and leaves out empty ones. The
 * three settings round-trip through JSON as integers and a raw style name, and qHash covers all
 * three fields, as the defaulted operator== does.
 */
#include "ui_kit/exif/LensSpecificationFormat.h"

#include "ui_kit/exif/NumberText.h"
#include "ui_kit/exif/SerializationError.h"

#include <QHashFunctions>
#include <QStringList>
#include <cmath>
#include <optional>

namespace Stopwise {

namespace {

const QChar enDash(0x2013);

// The numbers of a measure that `values` chooses; nothing for a measure without values
// or for `none`.
std::vector<double> chosenNumbers(const LensSpecification::Measure& measure, LensValues values) {
    if (measure.kind() == LensSpecification::Measure::Kind::notSpecified) {
        return {};
    }
    switch (values) {
    case LensValues::range:
        return measure.values();
    case LensValues::min:
        // For a fixed measure, min and max both give its single value.
        return {*measure.lowerValue()};
    case LensValues::max:
        return {*measure.upperValue()};
    case LensValues::none:
        break;
    }
    return {};
}

// A value that is no length or f-number (0, negative, infinite, not a number) is
// unknown and shows as nothing: half a range shows its other end alone.
bool isDefined(double value) {
    return value > 0 && std::isfinite(value);
}

std::optional<QString> focalLengthPart(const LensSpecification::Measure& measure, LensValues values) {
    QStringList pieces;
    for (const double number : chosenNumbers(measure, values)) {
        if (isDefined(number)) {
            pieces << localizedNumber(number);
        }
    }
    // With no defined number this gives nothing rather than a bare "mm"; a range from 0 to 70
    // gives "70mm".
    if (pieces.isEmpty()) {
        return std::nullopt;
    }
    return pieces.join(enDash) + QStringLiteral("mm");
}

std::optional<QString> aperturePart(const LensSpecification::Measure& measure, LensValues values,
                                    ApertureFormat::Style style) {
    QStringList pieces;
    for (const double number : chosenNumbers(measure, values)) {
        if (isDefined(number)) {
            pieces << apertureNumberText(number);
        }
    }
    // The prefix is added once, before the joined numbers, so 2.8 and 4 give "f/2.8–4"; with no
    // defined number the text stays empty, and format drops it.
    return prefixedAperture(pieces.join(enDash), style);
}

} // namespace

QString LensSpecificationFormat::format(const LensSpecification& lens) const {
    QStringList parts;
    // A part whose numbers all come out empty (an aperture of 0) is left out rather
    // than leaving a dangling blank.
    for (const std::optional<QString>& part : {focalLengthPart(lens.focalLength, focalLength),
                                               aperturePart(lens.aperture, aperture, apertureStyle)}) {
        if (part && !part->isEmpty()) {
            parts << *part;
        }
    }
    return parts.join(QLatin1Char(' '));
}

QJsonObject LensSpecificationFormat::toJson() const {
    return {{QStringLiteral("focalLength"), static_cast<int>(focalLength)},
            {QStringLiteral("aperture"), static_cast<int>(aperture)},
            {QStringLiteral("apertureStyle"), rawValue(apertureStyle)}};
}

LensSpecificationFormat LensSpecificationFormat::fromJson(const QJsonObject& object) {
    const auto readValues = [&](const QString& key) {
        const QJsonValue value = object.value(key);
        const std::optional<LensValues> values =
            value.isDouble() ? lensValues(value.toInt(-1)) : std::nullopt;
        if (!values) {
            throw DataCorruptedError(QStringLiteral("The lens values under \"%1\" are not known.").arg(key));
        }
        return *values;
    };
    const std::optional<ApertureFormat::Style> style =
        Stopwise::apertureStyle(object.value(QStringLiteral("apertureStyle")).toString());
    if (!style) {
        throw DataCorruptedError(QStringLiteral("The aperture style is not one of the known styles."));
    }
    // The style is checked first; when both keys below are bad, which one the error names is not
    // fixed, because argument order is unspecified.
    return LensSpecificationFormat(readValues(QStringLiteral("focalLength")),
                                   readValues(QStringLiteral("aperture")), *style);
}

std::size_t qHash(const LensSpecificationFormat& format, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(format.focalLength), static_cast<int>(format.aperture),
                      static_cast<int>(format.apertureStyle));
}

} // namespace Stopwise
