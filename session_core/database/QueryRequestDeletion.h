#pragma once

#include "platform/sql/Database.h"
#include "session_core/database/QueryRequest.h"

#include <QString>

namespace Keelstone {

// Deletes the rows of the request's table that `request` selects; returns how many went
// (not counting cascades). Apart from the request, which code that only reads includes.
template <typename Derived, typename Record>
int deleteAll(Platform::Sql::Database& db, const QueryRequest<Derived, Record>& request) {
    const Derived keys = request.select(QStringLiteral("%1.rowid").arg(request.quotedTable())).unordered();
    db.execute(QStringLiteral("DELETE FROM %1 WHERE rowid IN (%2)").arg(request.quotedTable(), keys.sql()),
               keys.arguments());
    return db.changesCount();
}

} // namespace Keelstone
