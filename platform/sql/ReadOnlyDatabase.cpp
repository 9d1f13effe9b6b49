#include "platform/sql/ReadOnlyDatabase.h"

#include "platform/sql/Database.h"

namespace Platform::Sql {

std::vector<Row> ReadOnlyDatabase::fetchAll(const QString& sql, const StatementArguments& arguments) const {
    return m_db->fetchAllRows(sql, arguments, true);
}

std::optional<Row> ReadOnlyDatabase::fetchOne(const QString& sql, const StatementArguments& arguments) const {
    return m_db->fetchOneRow(sql, arguments, true);
}

} // namespace Platform::Sql
