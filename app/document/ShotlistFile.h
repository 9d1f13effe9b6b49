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
// when it records migrations this version does not know, or holds tables, views or
// columns this version does not make (a newer version's document, which must not be
// written back without them); foreignCode when it holds a trigger (whatever its name,
// type or spelling), an index of a name this version does not make, or a table, view
// or index that does not mean what this version makes for that name at the migrations
// the file records (the view of each output pattern among them); incomplete when
// tables, views or columns of the schema are missing. Spellings that mean the same
// (case, quoting, whitespace, the order of a column's constraints) are the same.
void verify(Platform::Sql::Database& db);

// Run once the schema's migrations have been applied: the checks of `verify` but the
// first, against what this version makes now.
void verifySchema(Platform::Sql::Database& db);

} // namespace ShotlistFile

} // namespace Tessery
