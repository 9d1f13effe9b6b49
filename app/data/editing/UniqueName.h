#pragma once

#include "platform/sql/Database.h"

#include <QString>

namespace Tessery {

// A name for a new record that no row of `table` holds in `column`: the base
// itself when no name begins with it, else the base followed by a space and the
// lowest number from 2 upward that no such name equals. Names that begin with
// the base are read once (LIKE, so ASCII case is ignored; the base's own "%",
// "_" and "\" match only themselves); the candidates are then compared exactly
// under canonical equivalence. Call it inside the write transaction that inserts
// the record, so that the name is still free when the insert runs. Throws the
// database's error.
QString uniqueName(const QString& base, Platform::Sql::Database& db, const QString& table,
                   const QString& column = QStringLiteral("name"));

// The unique name of a new shot (base "New Shot") and of a new matching pattern
// (base "New Pattern"), by their name columns.
QString uniqueShotName(const QString& base, Platform::Sql::Database& db);
QString uniqueMatchingPatternName(const QString& base, Platform::Sql::Database& db);

} // namespace Tessery
