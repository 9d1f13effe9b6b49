#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace Platform::Sql {
class Database;
}

namespace Tessery {

// The outer rules of a shotlist file: its type, its extension and the extended
// attribute that carries the document identifier.
namespace ShotlistFile {

inline const QString contentType = QStringLiteral("photo.vantmere.tessery.shotlist");
inline const QString preferredExtension = QStringLiteral("shotlist");
// Stored as "user.photo.vantmere.tessery.shotlist-id".
inline const QString identifierAttribute = QStringLiteral("photo.vantmere.tessery.shotlist-id");

// 36 characters, upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
QString canonicalText(const QUuid& identifier);
// The identifier when `text` is exactly its canonical form (either case); the
// attribute comes from the file, so nothing else is accepted.
std::optional<QUuid> parseCanonicalText(const QString& text);

// Throws ShotlistDocumentError (notAShotlist) unless the database is an intact
// shotlist: readable, passing SQLite's quick check, and carrying the bookkeeping of
// the shotlist schema's first migration.
void verify(Platform::Sql::Database& db);

} // namespace ShotlistFile

} // namespace Tessery
