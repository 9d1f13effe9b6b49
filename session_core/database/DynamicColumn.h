#pragma once

#include "platform/sql/SqlNames.h"

#include <QHashFunctions>
#include <QString>

namespace Keelstone {

// A column descriptor by which the tables sort: either a column of the record's
// base table (referred to through that table) or a column of the request's result
// (an aggregate, a "Processed_" output column; referred to by its bare name).
// `Self` is the descriptor type that derives from it.
template <typename Self>
struct DynamicColumn {
    QString name;
    bool isDynamic = false;

    static Self make(QString name, bool isDynamic) {
        Self column;
        column.name = std::move(name);
        column.isDynamic = isDynamic;
        return column;
    }
    // A column of the base table.
    static Self named(QString name) { return make(std::move(name), false); }
    // A result column.
    static Self aggregate(QString name) { return make(std::move(name), true); }
    // The result column of an output pattern's count: "Processed_" + the pattern's name.
    static Self output(const QString& patternName) {
        return make(QStringLiteral("Processed_") + patternName, true);
    }

    // The column as SQL of a request over `table`, identifiers quoted.
    QString expression(const QString& table) const {
        const QString column = Platform::Sql::quoteIdentifier(name);
        return isDynamic ? column : Platform::Sql::quoteIdentifier(table) + QLatin1Char('.') + column;
    }

    friend bool operator==(const DynamicColumn&, const DynamicColumn&) = default;
};

template <typename Self>
size_t qHash(const DynamicColumn<Self>& column, size_t seed = 0) {
    return qHashMulti(seed, column.name, column.isDynamic);
}

} // namespace Keelstone
