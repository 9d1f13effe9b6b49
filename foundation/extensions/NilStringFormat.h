#pragma once

#include "foundation/extensions/CodingErrors.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace TessExtensions {

// A format between an optional text and the text of a field: absent shows as "", and "" parses
// as absent. Parsing never fails.
class NilStringFormat {
public:
    class Strategy {
    public:
        std::optional<QString> parse(const QString& text) const;

        QJsonObject toJson() const { return {}; }
        // Any value is accepted.
        static Strategy fromJson(const QJsonValue&) { return {}; }

        friend bool operator==(const Strategy&, const Strategy&) { return true; }
    };

    Strategy parseStrategy;

    QString format(const std::optional<QString>& value) const;

    // {"parseStrategy": {}}
    QJsonObject toJson() const;
    // Throws DecodingError when the key "parseStrategy" is missing.
    static NilStringFormat fromJson(const QJsonObject& object);

    friend bool operator==(const NilStringFormat&, const NilStringFormat&) { return true; }
};

inline size_t qHash(const NilStringFormat::Strategy&, size_t seed = 0) {
    return seed;
}

inline size_t qHash(const NilStringFormat&, size_t seed = 0) {
    return seed;
}

} // namespace TessExtensions
