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

// Run before the schema's migrations. Throws ShotlistDocumentError: notAShotlist
// unless the database is an intact shotlist (readable, passing SQLite's quick check,
// carrying the bookkeeping of the shotlist schema's first migration); newerVersion
// when it records migrations this version does not know; foreignCode when it holds a
// trigger, an index of a name this version does not make, or a view or index whose
// statement is not the one this version makes for that name (the view of each output
// pattern among them), so that nothing of the file's own runs as the migrations write.
void verify(Platform::Sql::Database& db);

// Run once the schema's migrations have been applied: the checks of `verify` but the
// first, and besides them newerVersion for tables, views and columns this version does
// not make (a newer version's document, which must not be written back without them),
// incomplete when tables, views or columns of the schema are missing.
void verifySchema(Platform::Sql::Database& db);

} // namespace ShotlistFile

} // namespace Tessery
