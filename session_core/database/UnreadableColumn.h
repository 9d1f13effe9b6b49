#pragma once

#include "platform/sql/Database.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <vector>

namespace Keelstone {

// A column of a document's table in which rows hold values its record cannot decode
// (text where a number belongs, a colour tag out of range, NULL where this version
// writes none): a window reading that table would fail on every fetch that meets them.
struct UnreadableColumn {
    QString table;
    QString column;
    std::int64_t rows = 0;

    friend bool operator==(const UnreadableColumn&, const UnreadableColumn&) = default;
};

// Each column of the document tables in `schema` whose rows hold values the table's
// record refuses, with how many rows, in table then column order; empty when every
// value reads. The records' own decoding is the judge: a scan of each table keeps the
// values this version writes, and only the others are decoded, once per distinct value.
// Columns and tables the database does not have (an older document) are passed over,
// and so are the tables of `writtenOnly`, known to hold only values this version
// writes (writtenValuesCondition held for every row).
std::vector<UnreadableColumn> unreadableColumns(Platform::Sql::Database& db,
                                                const QString& schema = QStringLiteral("main"),
                                                const QSet<QString>& writtenOnly = {});

// An SQL condition over the columns of `table` in `schema` that holds for a row whose
// values are all as this version writes them (and so are read by its record); empty
// when no column of the table is judged. Cheaper than unreadableColumns when the table
// is read anyway: a reading that finds it held for every row puts the table in
// `writtenOnly`.
QString writtenValuesCondition(Platform::Sql::Database& db, const QString& schema, const QString& table);

// Registers the function that writtenValuesCondition's condition calls on `db`, which
// writtenValuesCondition does for its own connection; another connection that runs the
// condition needs it too.
void addWrittenValuesTest(Platform::Sql::Database& db);

} // namespace Keelstone
