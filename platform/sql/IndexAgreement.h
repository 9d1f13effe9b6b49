#pragma once

#include "platform/sql/Database.h"
#include "platform/sql/DatabaseValue.h"
#include "platform/sql/Row.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Platform::Sql {

// The indexes of `table` in `schema` that may hold other entries than `REINDEX` would
// make from the table's rows: more or fewer entries, an entry whose values or row differ
// from its row's, entries out of the index's order, or two rows under one key of a
// UNIQUE index. An index that agrees holds, entry for entry, what a rebuild would write,
// and costs a scan of it instead of a sort of the rows.
//
// The table is read once (NOT INDEXED) and each index once, alone (a covering scan
// through INDEXED BY); each side adds up a keyed hash of every entry's values and row,
// and the index's side checks each entry against the one before it. Where this cannot
// be judged so, the index is listed: a partial or expression index, a key in another
// order or collation than ascending BINARY, a table without a rowid, a database whose
// text is not UTF-8, or a scan SQLite would not make of the index alone.
QStringList indexesUnlikeTheirRows(Database& db, const QString& schema, const QString& table);

// What one reading of a table and its indexes found.
struct TableReading {
    // As indexesUnlikeTheirRows.
    QStringList indexesUnlikeTheRows;
    // The aggregates asked for, over every row of the table, in their order.
    std::vector<DatabaseValue> aggregates;
};

// indexesUnlikeTheirRows, with `aggregates` (SQL aggregate expressions over the
// table's columns) computed in the same reading of the table.
TableReading readTableAndIndexes(Database& db, const QString& schema, const QString& table,
                                 const QStringList& aggregates = {});

// The reads of readTableAndIndexes, planned on one connection and made on any
// connections to the same unchanging database, each once, in any order and on any
// thread: each read writes only its own finding. A connection that makes a read has the
// functions of addIndexAgreementFunctions and those `aggregates` call.
class TableAndIndexesReading {
public:
    TableAndIndexesReading(Database& db, const QString& schema, const QString& table,
                           const QStringList& aggregates = {});

    // The table's read, then one per index compared; none where nothing is.
    std::size_t readCount() const;
    void read(Database& db, std::size_t which);
    // What the reads found, once every one is made.
    TableReading result() const;

private:
    struct Read {
        // Empty for the table's read.
        QString index;
        // Empty for an index SQLite would not read alone: listed unread.
        QString sql;
        std::optional<Row> found;
    };

    QStringList m_notJudged;
    std::vector<Read> m_reads;
    qsizetype m_aggregateCount = 0;
};

// Registers the functions the reads call on `db`.
void addIndexAgreementFunctions(Database& db);

} // namespace Platform::Sql
