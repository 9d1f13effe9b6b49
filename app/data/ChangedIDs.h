#pragma once

#include "platform/sql/RowChange.h"

#include <QSet>
#include <QString>
#include <cstdint>

namespace Tessery {

// Adds the ids the change's `column` (a followed column) held before and after it: a
// reference that moved counts for the row it left and the row it joined.
void addReferencedIDs(const Platform::Sql::RowChange& change, const QString& column, QSet<std::int64_t>& ids);

} // namespace Tessery
