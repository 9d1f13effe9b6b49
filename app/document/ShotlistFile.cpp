/*
 * Writes the document identifier as upper-case text and reads back only its exact hyphenated
 * hexadecimal form.
 */
#include "app/document/ShotlistFile.h"

#include <QRegularExpression>

namespace Tessery::ShotlistFile {

QString canonicalText(const QUuid& identifier) {
    return identifier.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseCanonicalText(const QString& text) {
    // \A and \z anchor the whole text, so braces or any text around the digits fail before
    // QUuid::fromString is asked.
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QUuid identifier = QUuid::fromString(text);
    if (identifier.isNull()) {
        return std::nullopt;
    }
    return identifier;
}

} // namespace Tessery::ShotlistFile
