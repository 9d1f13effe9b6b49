#include "platform/sql/IndexAgreement.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Platform::Sql {

namespace {

const char* const rowsDigestFunction = "tessery_rows_digest";
const char* const indexDigestFunction = "tessery_index_digest";

// Drawn once per process: entries made to add up to another's sum cannot be prepared
// in a file.
struct HashKeys {
    std::uint64_t first;
    std::uint64_t second;
};

const HashKeys& hashKeys() {
    static const HashKeys keys{QRandomGenerator::system()->generate64() | 1,
                               QRandomGenerator::system()->generate64() | 1};
    return keys;
}

// The high and low halves of a 128-bit product, folded.
std::uint64_t folded(std::uint64_t left, std::uint64_t right) {
    const unsigned __int128 product = static_cast<unsigned __int128>(left) * right;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A keyed hash of the bytes fed to it, in any pieces.
class EntryHash {
public:
    void feed(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        m_size += size;
        for (std::size_t index = 0; index < size; ++index) {
            m_word |= std::uint64_t(bytes[index]) << (8 * m_filled);
            if (++m_filled == 8) {
                mix();
            }
            // Whole words at once while they last.
            while (m_filled == 0 && index + 8 < size) {
                std::memcpy(&m_word, bytes + index + 1, 8);
                index += 8;
                mix();
            }
        }
    }

    std::uint64_t finish() {
        const HashKeys& keys = hashKeys();
        mix();
        return folded(m_state ^ m_size, keys.first ^ keys.second);
    }

private:
    void mix() {
        m_state = folded(m_state ^ m_word, hashKeys().second);
        m_word = 0;
        m_filled = 0;
    }

    std::uint64_t m_state = hashKeys().first;
    std::uint64_t m_word = 0;
    int m_filled = 0;
    std::uint64_t m_size = 0;
};

// What the index's side has read so far: an entry is the values of its key, then its
// row, each as its type and then its bytes as SQLite reads them.
struct IndexDigest {
    std::uint64_t sum = 0;
    std::int64_t entries = 0;
    std::string entry;
    // The entry before, and whether each entry came after the one before it.
    std::string previous;
    bool sound = true;
};

// What the table's side has read so far: one sum per index.
struct RowsDigest {
    std::vector<std::uint64_t> sums;
    std::string entry;
};

// SQLite keeps an aggregate's state between calls in memory of its own: a pointer to
// the digest, owned from the first step until the final call.
template <typename Digest>
struct DigestSlot {
    Digest* digest;
};

template <typename Digest>
Digest* digestOf(sqlite3_context* context) {
    auto* slot =
        static_cast<DigestSlot<Digest>*>(sqlite3_aggregate_context(context, sizeof(DigestSlot<Digest>)));
    if (slot == nullptr) {
        return nullptr;
    }
    if (slot->digest == nullptr) {
        slot->digest = std::make_unique<Digest>().release();
    }
    return slot->digest;
}

template <typename Digest>
std::unique_ptr<Digest> takeDigest(sqlite3_context* context) {
    auto* slot = static_cast<DigestSlot<Digest>*>(sqlite3_aggregate_context(context, 0));
    if (slot == nullptr) {
        return std::make_unique<Digest>();
    }
    return std::unique_ptr<Digest>(std::exchange(slot->digest, nullptr));
}

template <typename T>
void append(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The bytes of a text or blob an entry keeps for the order of the next: a long value's
// order is read from its first bytes, and where those do not tell, the index is made
// again rather than a copy of the value kept.
constexpr std::int32_t keptBytes = 64;

// Feeds `value` to `hash` (its type, then its bytes as SQLite reads it, text as a UTF-8
// database stores it) and writes it to `bytes`, a text or blob only as far as keptBytes.
void addValue(EntryHash& hash, std::string& bytes, sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    const char tag = char(type);
    hash.feed(&tag, 1);
    bytes.push_back(tag);
    switch (type) {
    case SQLITE_INTEGER: {
        const auto integer = std::int64_t(sqlite3_value_int64(value));
        hash.feed(&integer, sizeof integer);
        append(bytes, integer);
        break;
    }
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(value);
        hash.feed(&real, sizeof real);
        append(bytes, real);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value))
                                               : sqlite3_value_blob(value);
        const std::int32_t size = sqlite3_value_bytes(value);
        hash.feed(&size, sizeof size);
        append(bytes, size);
        if (size > 0) {
            hash.feed(data, std::size_t(size));
            bytes.append(static_cast<const char*>(data), std::size_t(std::min(size, keptBytes)));
        }
        break;
    }
    default:
        break;
    }
}

// Writes the entry of the key's `values` and `row` into `bytes`; returns its hash.
std::uint64_t entryHash(std::string& bytes, sqlite3_value** values, int count, sqlite3_value* row) {
    bytes.clear();
    EntryHash hash;
    for (int index = 0; index < count; ++index) {
        addValue(hash, bytes, values[index]);
    }
    addValue(hash, bytes, row);
    return hash.finish();
}

// One value of an entry as addValue writes it.
struct EntryValue {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    const char* bytes = nullptr;
    // A text's or blob's size, and how many of its bytes are kept.
    std::int32_t size = 0;
    std::int32_t kept = 0;
};

template <typename T>
T readAt(const std::string& entry, std::size_t& offset) {
    T value;
    std::memcpy(&value, entry.data() + offset, sizeof value);
    offset += sizeof value;
    return value;
}

EntryValue readValue(const std::string& entry, std::size_t& offset) {
    EntryValue value;
    value.type = entry[offset++];
    switch (value.type) {
    case SQLITE_INTEGER:
        value.integer = readAt<std::int64_t>(entry, offset);
        break;
    case SQLITE_FLOAT:
        value.real = readAt<double>(entry, offset);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        value.size = readAt<std::int32_t>(entry, offset);
        value.kept = std::min(value.size, keptBytes);
        value.bytes = entry.data() + offset;
        offset += std::size_t(value.kept);
        break;
    default:
        break;
    }
    return value;
}

// SQLite's order of an integer and a real.
int compareNumbers(std::int64_t integer, double real) {
    if (real < -9223372036854775808.0) {
        return 1;
    }
    if (real >= 9223372036854775808.0) {
        return -1;
    }
    const auto truncated = static_cast<std::int64_t>(real);
    if (integer != truncated) {
        return integer < truncated ? -1 : 1;
    }
    const auto widened = static_cast<double>(integer);
    if (widened != real) {
        return widened < real ? -1 : 1;
    }
    return 0;
}

template <typename T>
int sign(T left, T right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

int rank(int type) {
    switch (type) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 1;
    case SQLITE_TEXT:
        return 2;
    default:
        return 3;
    }
}

// Returned where the bytes kept of two long values do not tell their order.
constexpr int orderUnknown = 2;

// SQLite's order of two values under BINARY: NULL, then numbers, then text, then blobs;
// text and blobs byte by byte (text as stored in a UTF-8 database), the shorter first.
int compareValues(const EntryValue& left, const EntryValue& right) {
    if (rank(left.type) != rank(right.type)) {
        return sign(rank(left.type), rank(right.type));
    }
    switch (rank(left.type)) {
    case 0:
        return 0;
    case 1:
        if (left.type == SQLITE_INTEGER && right.type == SQLITE_INTEGER) {
            return sign(left.integer, right.integer);
        }
        if (left.type == SQLITE_FLOAT && right.type == SQLITE_FLOAT) {
            return sign(left.real, right.real);
        }
        if (left.type == SQLITE_INTEGER) {
            return compareNumbers(left.integer, right.real);
        }
        return -compareNumbers(right.integer, left.real);
    default: {
        const std::int32_t shorter = std::min(left.kept, right.kept);
        if (shorter > 0) {
            if (const int order = std::memcmp(left.bytes, right.bytes, std::size_t(shorter)); order != 0) {
                return order < 0 ? -1 : 1;
            }
        }
        // One is whole and no longer than what is kept of the other: it begins the other.
        if ((left.kept == left.size && left.kept <= right.kept) ||
            (right.kept == right.size && right.kept <= left.kept)) {
            return sign(left.size, right.size);
        }
        return orderUnknown;
    }
    }
}

// tessery_rows_digest(n, size..., key..., row): the table's side, for n indexes at
// once, each key `size` values long; one sum per index, as a blob.
void stepRows(sqlite3_context* context, int count, sqlite3_value** values) {
    auto* digest = digestOf<RowsDigest>(context);
    if (digest == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const int indexes = sqlite3_value_int(values[0]);
    digest->sums.resize(std::size_t(indexes));
    sqlite3_value* row = values[count - 1];
    int key = 1 + indexes;
    for (int index = 0; index < indexes; ++index) {
        const int size = sqlite3_value_int(values[1 + index]);
        digest->sums[std::size_t(index)] += entryHash(digest->entry, values + key, size, row);
        key += size;
    }
}

// An empty blob for a table without rows: every sum is 0.
void finishRows(sqlite3_context* context) {
    const auto digest = takeDigest<RowsDigest>(context);
    if (digest->sums.empty()) {
        sqlite3_result_zeroblob(context, 0);
        return;
    }
    sqlite3_result_blob64(context, digest->sums.data(), digest->sums.size() * sizeof(std::uint64_t),
                          SQLITE_TRANSIENT);
}

// tessery_index_digest(unique, key..., row): the index's side, read in its order. Each
// entry comes after the one before it, key then row; under a UNIQUE index no two
// entries share a key that holds no NULL.
void stepIndex(sqlite3_context* context, int count, sqlite3_value** values) {
    auto* digest = digestOf<IndexDigest>(context);
    if (digest == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const bool unique = sqlite3_value_int(values[0]) != 0;
    digest->sum += entryHash(digest->entry, values + 1, count - 2, values[count - 1]);
    ++digest->entries;
    if (digest->entries > 1 && digest->sound) {
        std::size_t before = 0;
        std::size_t now = 0;
        int order = 0;
        bool keyHoldsNull = false;
        for (int index = 1; index < count && order == 0; ++index) {
            const EntryValue earlier = readValue(digest->previous, before);
            const EntryValue later = readValue(digest->entry, now);
            if (index == count - 1 && unique && !keyHoldsNull) {
                // Two entries under one key.
                order = 1;
                break;
            }
            keyHoldsNull = keyHoldsNull || later.type == SQLITE_NULL;
            order = compareValues(earlier, later);
        }
        // Out of order, or an order the kept bytes do not tell.
        if (order >= 0) {
            digest->sound = false;
        }
    }
    std::swap(digest->previous, digest->entry);
}

// NULL for an index that is not sound: it never equals the table's sum.
void finishIndex(sqlite3_context* context) {
    const auto digest = takeDigest<IndexDigest>(context);
    if (digest->sound) {
        sqlite3_result_int64(context, sqlite3_int64(digest->sum));
    } else {
        sqlite3_result_null(context);
    }
}

struct ComparedIndex {
    QString name;
    bool unique;
    // The key's columns, quoted.
    QStringList key;
};

// A name that reads each row's rowid in `from`, unless every one of SQLite's is a
// column's or the table has none.
std::optional<QString> rowidOf(Database& db, const QString& schema, const QString& table,
                               const QString& from) {
    QStringList columns;
    for (const QString& column : db.fetchValues<QString>(
             QStringLiteral("SELECT lower(name) FROM pragma_table_xinfo(?, ?)"), {table, schema})) {
        columns << column;
    }
    for (const QString& name : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")}) {
        if (columns.contains(name)) {
            continue;
        }
        try {
            db.makeStatement(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(name, from));
        } catch (const DatabaseError&) {
            return std::nullopt;
        }
        return name;
    }
    return std::nullopt;
}

// The index's key, its columns quoted, or nullopt when it is not judged here.
std::optional<QStringList> comparedKey(Database& db, const QString& schema, const QString& index) {
    QStringList entry;
    for (const Row& column :
         db.fetchAll(QStringLiteral("SELECT cid, name, desc, coll FROM pragma_index_xinfo(?, ?) WHERE key "
                                    "ORDER BY seqno"),
                     {index, schema})) {
        const auto name = column.get<std::optional<QString>>(1);
        if (column.get<std::int64_t>(0) < 0 || !name || column.get<std::int64_t>(2) != 0 ||
            column.get<QString>(3).compare(QStringLiteral("BINARY"), Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        entry << quoteIdentifier(*name);
    }
    if (entry.isEmpty()) {
        return std::nullopt;
    }
    return entry;
}

// Whether SQLite reads `sql` from `index` alone.
bool readsTheIndexAlone(Database& db, const QString& sql, const QString& index) {
    const QString covering = QStringLiteral("USING COVERING INDEX ") + index;
    for (const Row& step : db.fetchAll(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) {
        const QString detail = step.get<QString>(u"detail");
        if (detail.endsWith(covering) || detail.contains(covering + u' ')) {
            return true;
        }
    }
    return false;
}

} // namespace

void addIndexAgreementFunctions(Database& db) {
    for (const auto& [name, step, finish] : {std::tuple{rowsDigestFunction, &stepRows, &finishRows},
                                             std::tuple{indexDigestFunction, &stepIndex, &finishIndex}}) {
        const int result = sqlite3_create_function_v2(db.handle(), name, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                                      nullptr, nullptr, step, finish, nullptr);
        if (result != SQLITE_OK) {
            throw DatabaseError(result, QString::fromUtf8(sqlite3_errmsg(db.handle())));
        }
    }
}

TableAndIndexesReading::TableAndIndexesReading(Database& db, const QString& schema, const QString& table,
                                               const QStringList& aggregates)
    : m_aggregateCount(aggregates.size()) {
    const QString from = quoteIdentifier(schema) + u'.' + quoteIdentifier(table);
    const std::vector<Row> indexes = db.fetchAll(
        QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?, ?)"), {table, schema});
    std::optional<QString> rowid;
    if (!indexes.empty() &&
        db.fetchValue<QString>(QStringLiteral("PRAGMA %1.encoding").arg(quoteIdentifier(schema))) ==
            QStringLiteral("UTF-8")) {
        rowid = rowidOf(db, schema, table, from);
    }
    std::vector<ComparedIndex> compared;
    // SQLite passes a function at most 127 arguments.
    int arguments = 2;
    for (const Row& index : indexes) {
        const QString name = index.get<QString>(0);
        std::optional<QStringList> key;
        if (rowid && index.get<std::int64_t>(2) == 0) {
            key = comparedKey(db, schema, name);
        }
        if (!key || arguments + 1 + key->size() > 120) {
            m_notJudged << name;
            continue;
        }
        arguments += 1 + int(key->size());
        compared.push_back({name, index.get<std::int64_t>(1) != 0, *key});
    }
    if (compared.empty() && aggregates.isEmpty()) {
        return;
    }
    QStringList read{QStringLiteral("count(*)")};
    if (!compared.empty()) {
        addIndexAgreementFunctions(db);
        QStringList sizes{QString::number(compared.size())};
        QStringList keys;
        for (const ComparedIndex& index : compared) {
            sizes << QString::number(index.key.size());
            keys << index.key;
        }
        read << QStringLiteral("%1(%2, %3, %4)")
                    .arg(QLatin1String(rowsDigestFunction), sizes.join(QStringLiteral(", ")),
                         keys.join(QStringLiteral(", ")), *rowid);
    }
    read << aggregates;
    m_reads.push_back(
        {QString(),
         QStringLiteral("SELECT %1 FROM %2 NOT INDEXED").arg(read.join(QStringLiteral(", ")), from)});
    for (const ComparedIndex& index : compared) {
        const QString sql =
            QStringLiteral("SELECT count(*), %1(%2, %3, %4) FROM %5 INDEXED BY %6")
                .arg(QLatin1String(indexDigestFunction),
                     index.unique ? QStringLiteral("1") : QStringLiteral("0"),
                     index.key.join(QStringLiteral(", ")), *rowid, from, quoteIdentifier(index.name));
        // An index SQLite would not read alone is listed where the comparison finds it.
        m_reads.push_back({index.name, readsTheIndexAlone(db, sql, index.name) ? sql : QString()});
    }
}

std::size_t TableAndIndexesReading::readCount() const {
    return m_reads.size();
}

void TableAndIndexesReading::read(Database& db, std::size_t which) {
    Read& read = m_reads.at(which);
    if (!read.sql.isEmpty()) {
        read.found = db.fetchOne(read.sql);
    }
}

TableReading TableAndIndexesReading::result() const {
    TableReading reading;
    reading.indexesUnlikeTheRows = m_notJudged;
    if (m_reads.empty()) {
        return reading;
    }
    const Row& rows = m_reads.front().found.value();
    const bool compared = m_reads.size() > 1;
    const int firstAggregate = compared ? 2 : 1;
    for (int position = 0; position < m_aggregateCount; ++position) {
        reading.aggregates.push_back(rows.value(firstAggregate + position));
    }
    if (!compared) {
        return reading;
    }
    const QByteArray sums = rows.get<std::optional<QByteArray>>(1).value_or(QByteArray());
    for (std::size_t position = 0; position + 1 < m_reads.size(); ++position) {
        const Read& index = m_reads[position + 1];
        if (!index.found) {
            reading.indexesUnlikeTheRows << index.index;
            continue;
        }
        const auto sum = index.found->get<std::optional<std::int64_t>>(1);
        std::int64_t expected = 0;
        if (qsizetype((position + 1) * sizeof expected) <= sums.size()) {
            std::memcpy(&expected, sums.constData() + position * sizeof expected, sizeof expected);
        }
        if (index.found->get<std::int64_t>(0) != rows.get<std::int64_t>(0) || !sum || *sum != expected) {
            reading.indexesUnlikeTheRows << index.index;
        }
    }
    return reading;
}

TableReading readTableAndIndexes(Database& db, const QString& schema, const QString& table,
                                 const QStringList& aggregates) {
    TableAndIndexesReading reading(db, schema, table, aggregates);
    for (std::size_t which = 0; which < reading.readCount(); ++which) {
        reading.read(db, which);
    }
    return reading.result();
}

QStringList indexesUnlikeTheirRows(Database& db, const QString& schema, const QString& table) {
    return readTableAndIndexes(db, schema, table).indexesUnlikeTheRows;
}

} // namespace Platform::Sql
