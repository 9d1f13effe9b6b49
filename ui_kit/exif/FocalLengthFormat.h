#pragma once

#include "ui_kit/exif/ParseError.h"

#include <QJsonObject>
#include <QLocale>
#include <QString>

namespace Stopwise {

// Writes a focal length in millimetres as "50mm" in the user's current locale,
// and reads such a text back.
class FocalLengthFormat {
public:
    class ParseError : public Stopwise::ParseError {
    public:
        using Stopwise::ParseError::ParseError;
    };

    struct Strategy {
        // Throws FocalLengthFormat::ParseError.
        double parse(const QString& text) const;
        bool operator==(const Strategy&) const = default;
    };

    QString format(double millimetres) const;
    QString operator()(double millimetres) const { return format(millimetres); }
    FocalLengthFormat locale(const QLocale&) const { return *this; }

    QJsonObject toJson() const { return {{QStringLiteral("parseStrategy"), QJsonObject()}}; }
    static FocalLengthFormat fromJson(const QJsonObject&) { return {}; }

    bool operator==(const FocalLengthFormat&) const = default;

    Strategy parseStrategy;
};

} // namespace Stopwise
