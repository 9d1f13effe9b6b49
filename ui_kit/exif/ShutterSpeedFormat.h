#pragma once

#include "ui_kit/exif/ParseError.h"

#include <QJsonObject>
#include <QLocale>
#include <QString>
#include <cstddef>

namespace Stopwise {

// Writes an exposure time in seconds as "1/250s" or "30s" in the user's current
// locale, and reads such a text back.
class ShutterSpeedFormat {
public:
    class ParseError : public Stopwise::ParseError {
    public:
        using Stopwise::ParseError::ParseError;
    };

    struct Strategy {
        // Throws ShutterSpeedFormat::ParseError.
        double parse(const QString& text) const;
        bool operator==(const Strategy&) const = default;
    };

    explicit ShutterSpeedFormat(bool roundValue = true)
        : roundValue(roundValue) {}

    QString format(double seconds) const;
    QString operator()(double seconds) const { return format(seconds); }
    ShutterSpeedFormat locale(const QLocale&) const { return *this; }

    QJsonObject toJson() const;
    static ShutterSpeedFormat fromJson(const QJsonObject& object);

    bool operator==(const ShutterSpeedFormat& other) const { return roundValue == other.roundValue; }

    bool roundValue;
    Strategy parseStrategy;
};

std::size_t qHash(const ShutterSpeedFormat& format, std::size_t seed = 0);

} // namespace Stopwise
