#pragma once

#include "platform/sql/DatabaseValue.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Platform::Sql {

// A table whose changed rows a commit observer wants to learn, with the columns whose
// values before and after each change it needs.
struct FollowedRows {
    QString table;
    QStringList columns;
};

// One row a transaction inserted, updated or deleted in a followed table. A rolled
// back savepoint does not take its changes out: a change means the row may differ.
// A followed text or blob of more than 4,096 bytes is not copied: it comes as a stand-in,
// the same before and after when the value stayed as it was, and different when it
// changed.
struct RowChange {
    enum class Kind { insert, update, remove };

    Kind kind = Kind::insert;
    QString table;             // lower-case
    std::int64_t rowID = 0;    // after the change; before it for a removal
    std::int64_t oldRowID = 0; // before the change; the same as rowID unless an update moved it
    // The followed columns of the table (every follower's), named in `columns`.
    std::shared_ptr<const QStringList> columns;
    std::vector<DatabaseValue> before; // empty for an insert
    std::vector<DatabaseValue> after;  // empty for a removal

    // The column's value before or after the change; nullopt for a column not
    // followed or a side the change has not.
    std::optional<DatabaseValue> valueBefore(const QString& column) const { return find(before, column); }
    std::optional<DatabaseValue> valueAfter(const QString& column) const { return find(after, column); }

private:
    std::optional<DatabaseValue> find(const std::vector<DatabaseValue>& values, const QString& column) const {
        if (!columns) {
            return std::nullopt;
        }
        for (std::size_t index = 0; index < std::size_t(columns->size()) && index < values.size(); ++index) {
            if (columns->at(qsizetype(index)).compare(column, Qt::CaseInsensitive) == 0) {
                return values[index];
            }
        }
        return std::nullopt;
    }
};

// The changes one commit made to the followed tables. Past a limit the database stops
// recording them one by one: `complete` is then false and every row of a followed
// table must be taken as changed.
struct RowChanges {
    bool complete = true;
    std::vector<RowChange> changes;
};

} // namespace Platform::Sql
