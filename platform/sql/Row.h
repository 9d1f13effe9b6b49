#pragma once

#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseValue.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace Platform::Sql {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// One fetched row. Columns are found by name without regard to letter case, as
// SQLite itself matches them, so a field `shotlistID` reads the column "shotlistId".
class Row {
public:
    Row(std::shared_ptr<const QStringList> columns, std::vector<DatabaseValue> values);

    int count() const { return static_cast<int>(m_values.size()); }
    const QStringList& columnNames() const { return *m_columns; }
    const DatabaseValue& value(int index) const { return m_values.at(static_cast<std::size_t>(index)); }

    // The index of the first column with this name, or nullopt.
    std::optional<int> indexOf(QStringView column) const;
    bool hasColumn(QStringView column) const { return indexOf(column).has_value(); }

    // The value of a column; NULL when the row has no such column.
    DatabaseValue value(QStringView column) const;
    DatabaseValue value(const QString& column) const { return value(QStringView(column)); }

    // The column decoded as T. For std::optional<U>, a missing column or NULL gives
    // nullopt; otherwise a missing column, NULL or a value that does not convert
    // throws RowDecodingError.
    template <typename T>
    T get(QStringView column) const {
        const auto index = indexOf(column);
        if constexpr (IsOptional<T>::value) {
            using Wrapped = typename T::value_type;
            if (!index || value(*index).isNull()) {
                return std::nullopt;
            }
            return convert<Wrapped>(*index);
        } else {
            if (!index) {
                throw RowDecodingError(column.toString(), QStringLiteral("no such column"));
            }
            return convert<T>(*index);
        }
    }

    template <typename T>
    T get(const QString& column) const {
        return get<T>(QStringView(column));
    }

    template <typename T>
    T get(int index) const {
        if constexpr (IsOptional<T>::value) {
            if (value(index).isNull()) {
                return std::nullopt;
            }
            return convert<typename T::value_type>(index);
        } else {
            return convert<T>(index);
        }
    }

private:
    template <typename T>
    T convert(int index) const {
        const DatabaseValue& stored = value(index);
        if (stored.isNull()) {
            throw RowDecodingError(columnNames().at(index), QStringLiteral("unexpected NULL"));
        }
        auto converted = stored.as<T>();
        if (!converted) {
            throw RowDecodingError(columnNames().at(index), QStringLiteral("value does not convert"));
        }
        return std::move(*converted);
    }

    std::shared_ptr<const QStringList> m_columns;
    std::vector<DatabaseValue> m_values;
};

} // namespace Platform::Sql
