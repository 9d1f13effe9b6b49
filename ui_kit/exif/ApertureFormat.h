#pragma once

#include "ui_kit/exif/ParseError.h"

#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <optional>

namespace Stopwise {

// Writes an f-number such as 2.8 as "f/2.8" (or one of the other styles) in the
// user's current locale, and reads such a text back.
class ApertureFormat {
public:
    enum class Style { plain, fStop, fancy, ratio };

    class ParseError : public Stopwise::ParseError {
    public:
        using Stopwise::ParseError::ParseError;
    };

    // Reads an aperture text back into an f-number.
    struct Strategy {
        // Throws ApertureFormat::ParseError.
        double parse(const QString& text) const;
        bool operator==(const Strategy&) const = default;
    };

    explicit ApertureFormat(Style style = Style::fStop)
        : style(style) {}

    QString format(double fNumber) const;
    QString operator()(double fNumber) const { return format(fNumber); }

    // The formats always write in the user's current locale; a locale handed in is ignored.
    ApertureFormat locale(const QLocale&) const { return *this; }

    QJsonObject toJson() const;
    // Throws DataCorruptedError when the style is not one of the raw values.
    static ApertureFormat fromJson(const QJsonObject& object);

    bool operator==(const ApertureFormat& other) const { return style == other.style; }

    Strategy parseStrategy;
    Style style;
};

QString rawValue(ApertureFormat::Style style);
std::optional<ApertureFormat::Style> apertureStyle(const QString& rawValue);
QString prefix(ApertureFormat::Style style);

// The aperture number rule without the prefix: empty for a value not above 0, whole
// numbers from 8 up, one decimal cut toward zero below 8, in the current locale.
QString apertureNumberText(double fNumber);
// The number rule with the style's prefix.
QString apertureNumberText(double fNumber, ApertureFormat::Style style);
// Puts the style's prefix before a number text; an empty text stays empty.
QString prefixedAperture(const QString& numberText, ApertureFormat::Style style);

std::size_t qHash(const ApertureFormat& format, std::size_t seed = 0);

} // namespace Stopwise
