#pragma once

#include "platform/sql/Database.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "session_core/database/MatchingPattern.h"

#include <vector>

namespace Tessery {

// The document's output patterns as the reports list them: every output pattern,
// in the order they were created. Throws the database's error.
std::vector<Keelstone::MatchingPattern> reportOutputPatterns(Platform::Sql::ReadOnlyDatabase db);

} // namespace Tessery
