#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace Tessery {

// The outer rules of a shotlist file (its type and extension are
// ContentType::shotlist()): the extended attribute that carries the document
// identifier. What the database inside must hold is ShotlistImport's.
namespace ShotlistFile {

// Stored as "user.photo.vantmere.tessery.shotlist-id".
inline const QString identifierAttribute = QStringLiteral("photo.vantmere.tessery.shotlist-id");

// 36 characters, upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
QString canonicalText(const QUuid& identifier);
// The identifier when `text` is exactly its canonical form (either case); the
// attribute comes from the file, so nothing else is accepted.
std::optional<QUuid> parseCanonicalText(const QString& text);

} // namespace ShotlistFile

} // namespace Tessery
