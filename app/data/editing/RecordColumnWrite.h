#pragma once

#include "app/data/editing/TextColumn.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"

#include <QString>
#include <functional>
#include <optional>

namespace Tessery {

// Writes `text` into one column of the stored record with primary key `key`, inside
// the caller's transaction: the row is read again, the text written into its column
// and only that column updated, so a change another writer made to the row's other
// columns in the meantime is kept. Returns the row as stored afterwards, or nullopt
// when no row has the key. Throws the database's error (a constraint violation among
// them) and whatever `column.write` throws.
template <typename R>
requires Platform::Sql::PersistableRecord<R> && Platform::Sql::FetchableRecord<R> std::optional<R>
writeTextColumn(Platform::Sql::Database& db, const Platform::Sql::DatabaseValue& key,
                const TextColumn<R>& column, const QString& text) {
    std::optional<R> record = Platform::Sql::fetchOne<R>(db, key);
    if (!record) {
        return std::nullopt;
    }
    column.write(*record, text);
    Platform::Sql::update(db, *record, {column.column});
    return Platform::Sql::fetchOne<R>(db, key);
}

} // namespace Tessery
