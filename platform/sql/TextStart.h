#pragma once

#include "platform/sql/Database.h"

#include <QString>

namespace Platform::Sql {

// The SQL of the first `characters` characters of the text in `column` of `table` in
// main, as substr(column, 1, characters) gives them, for a statement that reads `table`
// on a connection with addTextStartFunction. A text is read through an incremental
// read of its row, so that no more than the start of a long one is read from the file
// or held: SQLite loads a column's whole value before substr() cuts it. Any other value
// is taken by substr() as before.
QString textStart(const QString& table, const QString& column, qsizetype characters);

// Registers on `db` the function textStart's SQL calls.
void addTextStartFunction(Database& db);

} // namespace Platform::Sql
