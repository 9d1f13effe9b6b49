#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace Platform::Sql {
class Database;
}

namespace Tessery {

// The outer rules of a shotlist file (its type and extension are
// ContentType::shotlist()): the extended attribute that carries the document
// identifier, and what makes a database a shotlist.
namespace ShotlistFile {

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

// Run once the schema's migrations have been applied. Throws ShotlistDocumentError:
// newerVersion when the database records migrations this version does not know or
// holds tables and views it does not make (a newer version's document, which must not
// be written back without them), incomplete when tables or views of the schema are
// missing.
void verifySchema(Platform::Sql::Database& db);

} // namespace ShotlistFile

} // namespace Tessery
