#pragma once

#include "platform/sql/Database.h"
#include "platform/sql/StatementArguments.h"
#include "session_core/database/Shot.h"

namespace Keelstone {

// "INSERT <conflict>INTO shotlist (...) VALUES (...)" of every encoded column but an
// absent id, with the values appended to `arguments`.
QString shotInsertStatement(const Shot& shot, const QString& conflict,
                            Platform::Sql::StatementArguments& arguments);

// Inserts the shot unless a shot of that name exists (INSERT OR IGNORE: the stored
// shot, its set list, nickname and status stay as they are). Returns whether a row was
// inserted. An absent id lets the database choose one.
bool insertShotIgnoringConflicts(Platform::Sql::Database& db, const Shot& shot);

} // namespace Keelstone
