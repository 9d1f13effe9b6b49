#include "session_core/database/UnreadableColumn.h"

#include "platform/sql/DatabaseError.h"
#include "platform/sql/Row.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/OutputFile.h"
#include "session_core/database/Shot.h"
#include "session_core/database/SidebarGroupState.h"

#include <QByteArrayList>
#include <QDate>
#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <string_view>

namespace Keelstone {

using namespace Platform::Sql;

namespace {

// What this version writes into a column: an SQL condition over `%1` (the quoted
// column) that holds only for values its record reads, and the same as a test of each
// value's storage class, no weaker, which `tessery_written` runs in one call per row
// (see writtenValuesCondition). The conditions are comparisons rather than function
// calls where they can be: they are run on the values of a column that fails the test.
//
// A test is one of: "i" an integer; "I" NULL or an integer; "nK" an integer from 0 to
// the digit K; "NK" NULL or such an integer; "r" NULL or a number; "b" NULL or a blob;
// "u" a blob of 16 bytes; "d" NULL or a date in the stored form, its digits where
// digits belong, within the condition's range; "=a|b" NULL or one of the texts listed.
struct Written {
    QString condition;
    QByteArray test;
};

// One stored column: what this version writes into it, and a value the record reads,
// which stands in for it while another column is judged.
//
// A column declared TEXT holds text, a blob or NULL (SQLite stores a number given to it
// as text), all of which its record reads; NOT NULL keeps NULL out where the record
// needs a value, and the import holds the copy to the declarations. Such a column is
// not judged.
struct StoredColumn {
    QString name;
    Written written;
    DatabaseValue standIn;
};

struct StoredTable {
    QString name;
    std::vector<StoredColumn> columns;
    // Decodes a row of every column, throwing RowDecodingError for a value it refuses.
    std::function<void(const Row&)> decode;
};

const Written always{QStringLiteral("1"), {}};
// NULL is left to the column's NOT NULL.
const Written integer{QStringLiteral("%1 = CAST(%1 AS INTEGER)"), "i"};
const Written optionalInteger{QStringLiteral("(%1 IS NULL OR %1 = CAST(%1 AS INTEGER))"), "I"};
// Every number sorts before every text and blob.
const Written optionalReal{QStringLiteral("(%1 IS NULL OR +%1 < '')"), "r"};
const Written optionalBlob{QStringLiteral("(%1 IS NULL OR typeof(%1) = 'blob')"), "b"};

Written integerFrom0To(int largest) {
    return {QStringLiteral("(%1 IS NOT NULL AND %1 BETWEEN 0 AND ") + QString::number(largest) +
                QStringLiteral(" AND %1 = CAST(%1 AS INTEGER))"),
            "n" + QByteArray::number(largest)};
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
          // The stored form, "yyyy-MM-dd HH:mm:ss.zzz", of a day and time there are:
          // SQLite's reading of it, carried through a moment ('+0 seconds'), gives it back
          // unchanged ("2024-02-30" it reads as 2 March, "24:00" as the next day). Any
          // other form another program writes is judged by the record.
          {QStringLiteral("exposureDate"),
           {QStringLiteral("(%1 IS NULL OR (%1 BETWEEN '0001-01-01 00:00:00.000' AND '9999-12-31 "
                           "23:59:59.999' AND %1 LIKE '____-__-__ __:__:__.___' AND "
                           "strftime('%Y-%m-%d %H:%M:%f', %1, '+0 seconds') IS %1))"),
            "d"},
           {}},
          {QStringLiteral("exposureAperture"), optionalReal, {}},
          {QStringLiteral("exposureShutterSpeed"), optionalReal, {}},
          {QStringLiteral("exposureISO"), optionalInteger, {}},
          {QStringLiteral("metadataSource"),
           {QStringLiteral("(%1 IS NULL OR %1 = 'xmp' OR %1 = 'eip' OR %1 = 'cos')"), "=xmp|eip|cos"},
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
          {QStringLiteral("documentID"),
           {QStringLiteral("(typeof(%1) = 'blob' AND length(%1) = 16)"), "u"},
           QByteArray(16, '\0')},
          {QStringLiteral("captureFolderBookmark"), optionalBlob, {}},
          {QStringLiteral("outputFolderBookmark"), optionalBlob, {}},
          {QStringLiteral("sidebarNestingMode"),
           {QStringLiteral("(%1 IS NULL OR (%1 BETWEEN 0 AND 2 AND %1 = CAST(%1 AS INTEGER)))"), "N2"},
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
                                            .arg(quoted, from, column.written.condition.arg(quoted)))) {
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

const char* const writtenTestFunction = "tessery_written";

// One test of Written, split once per statement.
struct ValueTest {
    char kind = '\0';
    sqlite3_int64 largest = 0;
    QByteArrayList texts;

    explicit ValueTest(const QByteArray& test)
        : kind(test.isEmpty() ? '\0' : test.at(0)) {
        if (kind == 'n' || kind == 'N') {
            largest = test.mid(1).toLongLong();
        } else if (kind == '=') {
            texts = test.mid(1).split('|');
        }
    }

    // Whether `value` passes, which its condition then holds for too.
    bool passes(sqlite3_value* value) const {
        const int type = sqlite3_value_type(value);
        if (type == SQLITE_NULL) {
            return kind == 'I' || kind == 'N' || kind == 'r' || kind == 'b' || kind == 'd' || kind == '=';
        }
        switch (kind) {
        case 'i':
        case 'I':
            return type == SQLITE_INTEGER;
        case 'n':
        case 'N':
            return type == SQLITE_INTEGER && sqlite3_value_int64(value) >= 0 &&
                   sqlite3_value_int64(value) <= largest;
        case 'r':
            return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        case 'b':
            return type == SQLITE_BLOB;
        case 'u':
            return type == SQLITE_BLOB && sqlite3_value_bytes(value) == 16;
        case 'd':
            return type == SQLITE_TEXT && isStoredDate(value);
        case '=':
            return type == SQLITE_TEXT && texts.contains(textOf(value));
        default:
            return false;
        }
    }

    static QByteArray textOf(sqlite3_value* value) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return text != nullptr ? QByteArray::fromRawData(text, sqlite3_value_bytes(value)) : QByteArray();
    }

    // "yyyy-MM-dd HH:mm:ss.zzz", digits where digits belong, of a day of the years 1 to
    // 9999 and a time there are: what the record reads of this form, no more.
    static bool isStoredDate(sqlite3_value* value) {
        static constexpr std::string_view shape = "0000-00-00 00:00:00.000";
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        if (text == nullptr || std::size_t(sqlite3_value_bytes(value)) != shape.size()) {
            return false;
        }
        const std::string_view date(text, shape.size());
        for (std::size_t index = 0; index < shape.size(); ++index) {
            const bool digit = date[index] >= '0' && date[index] <= '9';
            if (shape[index] == '0' ? !digit : date[index] != shape[index]) {
                return false;
            }
        }
        const auto number = [&](std::size_t at, std::size_t digits) {
            int read = 0;
            for (std::size_t index = at; index < at + digits; ++index) {
                read = read * 10 + (date[index] - '0');
            }
            return read;
        };
        return number(0, 4) >= 1 && QDate::isValid(number(0, 4), number(5, 2), number(8, 2)) &&
               number(11, 2) < 24 && number(14, 2) < 60 && number(17, 2) < 60;
    }
};

using ValueTests = std::vector<ValueTest>;

// tessery_written(tests, value...): 1 when each value passes its test (the tests
// separated by ';'), 0 otherwise.
void writtenTest(sqlite3_context* context, int count, sqlite3_value** values) {
    auto* tests = static_cast<ValueTests*>(sqlite3_get_auxdata(context, 0));
    if (tests == nullptr) {
        auto made = std::make_unique<ValueTests>();
        for (const QByteArray& test : ValueTest::textOf(values[0]).split(';')) {
            made->emplace_back(test);
        }
        sqlite3_set_auxdata(context, 0, made.release(), [](void* data) {
            const std::unique_ptr<ValueTests> owned(static_cast<ValueTests*>(data));
        });
        // SQLite keeps them only for tests that stay the same from row to row.
        tests = static_cast<ValueTests*>(sqlite3_get_auxdata(context, 0));
        if (tests == nullptr) {
            sqlite3_result_error(context, "tessery_written takes constant tests", -1);
            return;
        }
    }
    if (qsizetype(tests->size()) != count - 1) {
        sqlite3_result_error(context, "tessery_written takes one value per test", -1);
        return;
    }
    for (int index = 1; index < count; ++index) {
        if (!(*tests)[std::size_t(index - 1)].passes(values[index])) {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    sqlite3_result_int(context, 1);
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
        if (!column.written.test.isEmpty() && present.contains(column.name.toLower())) {
            written << column.written.condition.arg(quoteIdentifier(column.name));
            judged.push_back(&column);
        }
    }
    return {std::move(judged), written.join(QStringLiteral(" AND "))};
}

} // namespace

// Registered once per connection: registering again would expire its statements.
void addWrittenValuesTest(Database& db) {
    sqlite3_stmt* probe = nullptr;
    const QByteArray sql = QByteArray("SELECT ") + writtenTestFunction + "('')";
    const bool known = sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (known) {
        return;
    }
    if (sqlite3_create_function_v2(db.handle(), writtenTestFunction, -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                   &writtenTest, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw DatabaseError(sqlite3_extended_errcode(db.handle()),
                            QString::fromUtf8(sqlite3_errmsg(db.handle())));
    }
}

QString writtenValuesCondition(Database& db, const QString& schema, const QString& table) {
    const StoredTable* stored = storedTable(table);
    if (stored == nullptr) {
        return {};
    }
    const auto [judged, written] = judgedColumns(db, schema, *stored);
    if (judged.empty()) {
        return {};
    }
    addWrittenValuesTest(db);
    QByteArrayList tests;
    QStringList columns;
    for (const StoredColumn* column : judged) {
        tests << column->written.test;
        columns << quoteIdentifier(column->name);
    }
    return QStringLiteral("%1('%2', %3)")
        .arg(QLatin1String(writtenTestFunction), QString::fromLatin1(tests.join(';')),
             columns.join(QStringLiteral(", ")));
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
