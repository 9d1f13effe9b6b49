/*
 * Stores the writer's connection under the never-complete Connection type; the two fetches cast it
 * back and call the row fetches with true as their last argument.
 */
#include "platform/sql/ReadOnlyDatabase.h"

#include "platform/sql/Database.h"

namespace Platform::Sql {

ReadOnlyDatabase::ReadOnlyDatabase(Database& db)
    : m_connection(reinterpret_cast<Connection*>(&db)) {}

std::vector<Row> fetchAll(ReadOnlyDatabase db, const QString& sql, const StatementArguments& arguments) {
    return reinterpret_cast<Database*>(db.m_connection)->fetchAllRows(sql, arguments, true);
}

std::optional<Row> fetchOne(ReadOnlyDatabase db, const QString& sql, const StatementArguments& arguments) {
    return reinterpret_cast<Database*>(db.m_connection)->fetchOneRow(sql, arguments, true);
}

} // namespace Platform::Sql
