/*
 * Implements NilStringFormat's mapping between an optional text and its text field, and its JSON
 * coding, which only checks that a strategy key is present.
 */
#include "foundation/extensions/NilStringFormat.h"

namespace TessExtensions {

std::optional<QString> NilStringFormat::Strategy::parse(const QString& text) const {
    // Only the empty text is absent. A space stays " ".
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

QString NilStringFormat::format(const std::optional<QString>& value) const {
    // Absent and "" both format as "", so formatting followed by parsing always returns absent for
    // either.
    return value ? *value : QString();
}

QJsonObject NilStringFormat::toJson() const {
    return QJsonObject{{QStringLiteral("parseStrategy"), parseStrategy.toJson()}};
}

NilStringFormat NilStringFormat::fromJson(const QJsonObject& object) {
    const auto found = object.constFind(QStringLiteral("parseStrategy"));
    // Only the key's presence matters, because Strategy::fromJson accepts any value.
    if (found == object.constEnd()) {
        throw DecodingError(QStringLiteral("No value associated with key \"parseStrategy\"."));
    }
    NilStringFormat format;
    format.parseStrategy = Strategy::fromJson(found.value());
    return format;
}

} // namespace TessExtensions
