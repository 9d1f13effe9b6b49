#include "session_core/database/UnreadableColumn.h"

#include "platform/sql/DatabaseError.h"
#include "platform/sql/Row.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/OutputFile.h"
#include "session_core/database/Shot.h"
#include "session_core/database/SidebarGroupState.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>

namespace Keelstone {

using namespace Platform::Sql;

namespace {

// One stored column: what this version writes into it, as an SQL condition over `%1`
// (the quoted column) that holds only for values its record reads, and a value the
// record reads, which stands in for it while another column is judged. The conditions
// are comparisons rather than function calls where they can be: a scan of a large
// table runs them on every row as a document opens.
//
// A column declared TEXT holds text, a blob or NULL (SQLite stores a number given to it
// as text), all of which its record reads; NOT NULL keeps NULL out where the record
// needs a value, and the import holds the copy to the declarations. Such a column is
// not judged.
struct StoredColumn {
    QString name;
    QString written;
    DatabaseValue standIn;
};

struct StoredTable {
    QString name;
    std::vector<StoredColumn> columns;
    // Decodes a row of every column, throwing RowDecodingError for a value it refuses.
    std::function<void(const Row&)> decode;
};

const QString always = QStringLiteral("1");
// NULL is left to the column's NOT NULL.
const QString integer = QStringLiteral("%1 = CAST(%1 AS INTEGER)");
const QString optionalInteger = QStringLiteral("(%1 IS NULL OR %1 = CAST(%1 AS INTEGER))");
// Every number sorts before every text and blob.
const QString optionalReal = QStringLiteral("(%1 IS NULL OR +%1 < '')");
const QString optionalBlob = QStringLiteral("(%1 IS NULL OR typeof(%1) = 'blob')");

QString integerFrom0To(int largest) {
    return QStringLiteral("(%1 IS NOT NULL AND %1 BETWEEN 0 AND ") + QString::number(largest) +
           QStringLiteral(" AND %1 = CAST(%1 AS INTEGER))");
}

template <typename Record>
std::function<void(const Row&)> decodedAs() {
    return [](const Row& row) { static_cast<void>(Record::fromRow(row)); };
}

const std::vector<StoredTable>& storedTables() {
    static const std::vector<StoredTable> tables{
        {QStringLiteral("shotlist"),
         {{QStringLiteral("id"), always, 1},
          {QStringLiteral("name"), always, QString()},
          {QStringLiteral("setList"), always, {}},
          {QStringLiteral("nickname"), always, {}},
          {QStringLiteral("status"), integer, 0}},
         decodedAs<Shot>()},
        {QStringLiteral("captureFile"),
         {{QStringLiteral("id"), always, 1},
          {QStringLiteral("path"), always, QString()},
          {QStringLiteral("fileSize"), integer, 0},
          {QStringLiteral("starRating"), integer, 0},
          {QStringLiteral("colorTag"), integerFrom0To(7), 0},
          {QStringLiteral("shotlistId"), optionalInteger, {}},
          // The stored form, "yyyy-MM-dd HH:mm:ss.zzz", by its length and range: parsing
          // each date, or matching each character, would cost more than the rest of the
          // open. Any other form another program writes is judged by the record.
          {QStringLiteral("exposureDate"),
           QStringLiteral("(%1 IS NULL OR (%1 BETWEEN '0001-01-01 00:00:00.000' AND '9999-12-31 "
                          "23:59:59.999' AND %1 LIKE '____-__-__ __:__:__.___'))"),
           {}},
          {QStringLiteral("exposureAperture"), optionalReal, {}},
          {QStringLiteral("exposureShutterSpeed"), optionalReal, {}},
          {QStringLiteral("exposureISO"), optionalInteger, {}},
          {QStringLiteral("metadataSource"),
           QStringLiteral("(%1 IS NULL OR %1 = 'xmp' OR %1 = 'eip' OR %1 = 'cos')"),
           {}}},
         decodedAs<CaptureFile>()},
        {QStringLiteral("matchingPattern"),
         {{QStringLiteral("id"), always, 1},
          {QStringLiteral("name"), always, QString()},
          {QStringLiteral("pattern"), always, QString()},
          {QStringLiteral("isOutput"), integer, 0},
          {QStringLiteral("isWizard"), integer, 0}},
         decodedAs<MatchingPattern>()},
        {QStringLiteral("outputFile"),
         {{QStringLiteral("id"), always, 1},
          {QStringLiteral("path"), always, QString()},
          {QStringLiteral("fileExists"), integer, 0},
          {QStringLiteral("captureFileId"), optionalInteger, {}},
          {QStringLiteral("matchingPatternId"), optionalInteger, {}}},
         decodedAs<OutputFile>()},
        {QStringLiteral("documentSettings"),
         {{QStringLiteral("id"), always, 1},
          {QStringLiteral("testFolderName"), always, {}},
          {QStringLiteral("autoMetadataImport"), integer, 0},
          {QStringLiteral("documentID"), QStringLiteral("(typeof(%1) = 'blob' AND length(%1) = 16)"),
           QByteArray(16, '\0')},
          {QStringLiteral("captureFolderBookmark"), optionalBlob, {}},
          {QStringLiteral("outputFolderBookmark"), optionalBlob, {}},
          {QStringLiteral("sidebarNestingMode"),
           QStringLiteral("(%1 IS NULL OR (%1 BETWEEN 0 AND 2 AND %1 = CAST(%1 AS INTEGER)))"),
           {}}},
         decodedAs<DocumentSettings>()},
        {QStringLiteral("sidebarGroupState"),
         {{QStringLiteral("id"), always, 1},
          {QStringLiteral("groupPath"), always, QString()},
          {QStringLiteral("state"), integer, 0},
          {QStringLiteral("mode"), integerFrom0To(2), 0}},
         decodedAs<SidebarGroupState>()},
    };
    return tables;
}

QSet<QString> columnsIn(Database& db, const QString& schema, const QString& table) {
    QSet<QString> columns;
    for (const QString& column : db.fetchValues<QString>(
             QStringLiteral("SELECT lower(name) FROM pragma_table_info(?, ?)"), {table, schema})) {
        columns.insert(column);
    }
    return columns;
}

// How many rows of `column` hold a value the table's record refuses, each distinct
// value decoded once in a row whose other columns are stand-ins the record reads.
std::int64_t unreadableRows(Database& db, const QString& from, const StoredTable& table,
                            const StoredColumn& column) {
    auto names = std::make_shared<QStringList>();
    std::vector<DatabaseValue> standIns;
    std::size_t judged = 0;
    for (const StoredColumn& each : table.columns) {
        if (&each == &column) {
            judged = standIns.size();
        }
        *names << each.name;
        standIns.push_back(each.standIn);
    }
    const QString quoted = quoteIdentifier(column.name);
    std::int64_t rows = 0;
    for (const Row& found : db.fetchAll(QStringLiteral("SELECT %1, count(*) FROM %2 WHERE NOT %3 GROUP BY %1")
                                            .arg(quoted, from, column.written.arg(quoted)))) {
        std::vector<DatabaseValue> values = standIns;
        values[judged] = found.value(0);
        try {
            table.decode(Row(names, std::move(values)));
        } catch (const RowDecodingError&) {
            rows += found.get<std::int64_t>(1);
        }
    }
    return rows;
}

const StoredTable* storedTable(const QString& table) {
    for (const StoredTable& stored : storedTables()) {
        if (stored.name.compare(table, Qt::CaseInsensitive) == 0) {
            return &stored;
        }
    }
    return nullptr;
}

// The columns of `table` the database has that are judged, with the condition over all
// of them (empty when none is).
std::pair<std::vector<const StoredColumn*>, QString> judgedColumns(Database& db, const QString& schema,
                                                                   const StoredTable& table) {
    const QSet<QString> present = columnsIn(db, schema, table.name);
    QStringList written;
    std::vector<const StoredColumn*> judged;
    for (const StoredColumn& column : table.columns) {
        if (column.written != always && present.contains(column.name.toLower())) {
            written << column.written.arg(quoteIdentifier(column.name));
            judged.push_back(&column);
        }
    }
    return {std::move(judged), written.join(QStringLiteral(" AND "))};
}

} // namespace

QString writtenValuesCondition(Database& db, const QString& schema, const QString& table) {
    const StoredTable* stored = storedTable(table);
    return stored != nullptr ? judgedColumns(db, schema, *stored).second : QString();
}

std::vector<UnreadableColumn> unreadableColumns(Database& db, const QString& schema,
                                                const QSet<QString>& writtenOnly) {
    std::vector<UnreadableColumn> unreadable;
    for (const StoredTable& table : storedTables()) {
        if (std::any_of(writtenOnly.begin(), writtenOnly.end(), [&](const QString& name) {
                return name.compare(table.name, Qt::CaseInsensitive) == 0;
            })) {
            continue;
        }
        const auto [judged, written] = judgedColumns(db, schema, table);
        if (judged.empty()) {
            continue;
        }
        // One scan of a table whose values are all as this version writes them.
        const QString from = quoteIdentifier(schema) + u'.' + quoteIdentifier(table.name);
        if (!db.fetchOne(QStringLiteral("SELECT 1 FROM %1 WHERE NOT (%2) LIMIT 1").arg(from, written))) {
            continue;
        }
        for (const StoredColumn* column : judged) {
            if (const std::int64_t rows = unreadableRows(db, from, table, *column); rows > 0) {
                unreadable.push_back({table.name, column->name, rows});
            }
        }
    }
    return unreadable;
}

} // namespace Keelstone
