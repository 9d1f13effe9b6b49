#pragma once

#include "platform/sql/Database.h"
#include "platform/sql/DatabaseValue.h"
#include "platform/sql/Row.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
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
    // How many rows of the table each condition asked for holds for, in their order.
    std::vector<std::int64_t> counts;
};

// indexesUnlikeTheirRows, with the rows counted for which each of `conditions` (SQL
// expressions over the table's columns) holds, in the same reading of the table.
TableReading readTableAndIndexes(Database& db, const QString& schema, const QString& table,
                                 const QStringList& conditions = {});

// The reads of readTableAndIndexes, planned on one connection and made on any
// connections to the same unchanging database, each once, in any order and on any
// thread: each read writes only its own finding. A connection that makes a read has the
// functions of addIndexAgreementFunctions and those `conditions` call. A large table's
// rows are read in parts, each a range of rowids about `rowsPerRead` long, so that
// several connections share them.
class TableAndIndexesReading {
public:
    static constexpr std::int64_t defaultRowsPerRead = 25'000;
    // For reads made one after the other on one connection: the rows in one read.
    static constexpr std::int64_t allRowsInOneRead = std::numeric_limits<std::int64_t>::max();

    TableAndIndexesReading(Database& db, const QString& schema, const QString& table,
                           const QStringList& conditions = {}, std::int64_t rowsPerRead = defaultRowsPerRead);

    // The table's reads, then one per index compared; none where nothing is.
    std::size_t readCount() const;
    // About how many rows or entries the read goes through, to hand out the longest first.
    std::int64_t readSize(std::size_t which) const;
    // About how many rows the table holds, to order the reads by: the span of its rowids
    // (2^40 at most), 0 where it has none.
    std::int64_t rowCount() const;
    void read(Database& db, std::size_t which);
    // What the reads found, once every one is made.
    TableReading result() const;

private:
    struct Read {
        // Empty for a read of the table's rows.
        QString index;
        // Empty for an index SQLite would not read alone: listed unread.
        QString sql;
        std::int64_t size = 0;
        std::optional<Row> found;
    };

    QStringList m_notJudged;
    // The reads of the table's rows first, then those of its indexes.
    std::vector<Read> m_reads;
    std::size_t m_rowReads = 0;
    std::int64_t m_rowCount = 0;
    bool m_compared = false;
    qsizetype m_conditionCount = 0;
};

// Registers the functions the reads call on `db`.
void addIndexAgreementFunctions(Database& db);

} // namespace Platform::Sql
