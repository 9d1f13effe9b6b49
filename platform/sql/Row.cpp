/*
 * Looks up a fetched row's values by column name, matched without regard to letter case.
 */
#include "platform/sql/Row.h"

namespace Platform::Sql {

Row::Row(std::shared_ptr<const QStringList> columns, std::vector<DatabaseValue> values)
    : m_columns(std::move(columns))
    , m_values(std::move(values)) {}

// Scans in order and returns the first match, so with columns "id", "Name", "name" the name "NAME"
// gives 1.
std::optional<int> Row::indexOf(QStringView column) const {
    for (int index = 0; index < m_columns->size(); ++index) {
        if (QStringView(m_columns->at(index)).compare(column, Qt::CaseInsensitive) == 0) {
            return index;
        }
    }
    return std::nullopt;
}

DatabaseValue Row::value(QStringView column) const {
    const auto index = indexOf(column);
    return index ? value(*index) : DatabaseValue();
}

} // namespace Platform::Sql
