#include "platform/sql/IndexAgreement.h"

#include "platform/sql/LongValueMemory.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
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

// A keyed hash of the words fed to it.
class EntryHash {
public:
    explicit EntryHash(const HashKeys& keys)
        : m_keys(keys)
        , m_state(keys.first) {}

    void feed(std::uint64_t word) { m_state = folded(m_state ^ word, m_keys.second); }

    // Whole words, the last one padded with zeros.
    void feed(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (; size >= 8; bytes += 8, size -= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes, 8);
            feed(word);
        }
        if (size > 0) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes, size);
            feed(word);
        }
    }

    std::uint64_t finish() const { return folded(m_state, m_keys.first ^ m_keys.second); }

private:
    const HashKeys& m_keys;
    std::uint64_t m_state;
};

// The bytes of a text or blob an entry keeps for the order of the next: a long value's
// order is read from its first bytes, and where those do not tell, the index is made
// again rather than a copy of the value kept.
constexpr std::int32_t keptBytes = 64;

// One value of an entry, as SQLite reads it (text as a UTF-8 database stores it).
struct EntryValue {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    const char* bytes = nullptr;
    // A text's or blob's size, and how many of its bytes are kept.
    std::int32_t size = 0;
    std::int32_t kept = 0;
};

EntryValue readValue(sqlite3_value* value) {
    EntryValue read;
    read.type = sqlite3_value_type(value);
    switch (read.type) {
    case SQLITE_INTEGER:
        read.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        read.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        read.bytes = read.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(value))
                                              : static_cast<const char*>(sqlite3_value_blob(value));
        read.size = sqlite3_value_bytes(value);
        read.kept = std::min(read.size, keptBytes);
        break;
    default:
        break;
    }
    return read;
}

// Feeds `value` to `hash`: a word of its type (and a text's or blob's size), then its
// bytes, so that no two entries of one index's width feed the same words.
void addValue(EntryHash& hash, const EntryValue& value) {
    switch (value.type) {
    case SQLITE_INTEGER:
        hash.feed(std::uint64_t(SQLITE_INTEGER));
        hash.feed(static_cast<std::uint64_t>(value.integer));
        break;
    case SQLITE_FLOAT: {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value.real, sizeof bits);
        hash.feed(std::uint64_t(SQLITE_FLOAT));
        hash.feed(bits);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        hash.feed(std::uint64_t(value.type) | (std::uint64_t(std::uint32_t(value.size)) << 8));
        hash.feed(value.bytes, std::size_t(value.size));
        break;
    default:
        hash.feed(std::uint64_t(value.type));
        break;
    }
}

// The hash of the entry of the key's `values` and `row`.
std::uint64_t entryHash(const HashKeys& keys, sqlite3_value** values, int count, sqlite3_value* row) {
    EntryHash hash(keys);
    for (int index = 0; index < count; ++index) {
        addValue(hash, readValue(values[index]));
    }
    addValue(hash, readValue(row));
    return hash.finish();
}

// A value of the entry before, as far as its order with the next needs: a text or blob
// only as far as keptBytes.
class KeptValue {
public:
    void keep(const EntryValue& value) {
        m_value = value;
        if (value.kept > 0) {
            m_bytes.assign(value.bytes, std::size_t(value.kept));
        }
    }

    EntryValue value() const {
        EntryValue kept = m_value;
        kept.bytes = m_bytes.data();
        return kept;
    }

private:
    EntryValue m_value;
    std::string m_bytes;
};

// What the index's side has read so far.
struct IndexDigest {
    const HashKeys& keys = hashKeys();
    std::uint64_t sum = 0;
    std::int64_t entries = 0;
    // The entry before, key then row, and whether each entry came after the one before it.
    std::vector<KeptValue> previous;
    std::vector<EntryValue> entry;
    bool sound = true;
};

// What the table's side has read so far: one sum per index.
struct RowsDigest {
    const HashKeys& keys = hashKeys();
    std::vector<std::uint64_t> sums;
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
        digest->sums[std::size_t(index)] += entryHash(digest->keys, values + key, size, row);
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

// tessery_index_digest(unique, row, key...): the index's side, read in its order. Each
// entry comes after the one before it, key then row; under a UNIQUE index no two
// entries share a key that holds no NULL. The row comes first: SQLite reads it from the
// whole entry, a long key's value and all, and lets go of that before it reads the key,
// so a long value is held once at a time.
void stepIndex(sqlite3_context* context, int count, sqlite3_value** values) {
    auto* digest = digestOf<IndexDigest>(context);
    if (digest == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const bool unique = sqlite3_value_int(values[0]) != 0;
    // The key's values, then the row.
    const auto width = std::size_t(count - 1);
    std::vector<EntryValue>& entry = digest->entry;
    entry.resize(width);
    EntryHash hash(digest->keys);
    for (std::size_t index = 0; index < width; ++index) {
        entry[index] = readValue(index + 1 < width ? values[index + 2] : values[1]);
        addValue(hash, entry[index]);
    }
    digest->sum += hash.finish();
    ++digest->entries;
    if (digest->entries > 1 && digest->sound) {
        int order = 0;
        bool keyHoldsNull = false;
        for (std::size_t index = 0; index < width && order == 0; ++index) {
            if (index + 1 == width && unique && !keyHoldsNull) {
                // Two entries under one key.
                order = 1;
                break;
            }
            keyHoldsNull = keyHoldsNull || entry[index].type == SQLITE_NULL;
            order = compareValues(digest->previous[index].value(), entry[index]);
        }
        // Out of order, or an order the kept bytes do not tell.
        if (order >= 0) {
            digest->sound = false;
        }
    }
    if (digest->sound) {
        digest->previous.resize(width);
        for (std::size_t index = 0; index < width; ++index) {
            digest->previous[index].keep(entry[index]);
        }
    }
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

// The most parts a table's rows are read in.
constexpr int maximumRowReads = 8;
// The most rows a table is taken to hold, whatever its rowids span: far more than a file
// holds.
constexpr std::int64_t rowEstimateCap = std::int64_t{1} << 40;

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
                                               const QStringList& conditions, std::int64_t rowsPerRead)
    : m_conditionCount(conditions.size()) {
    const QString from = quoteIdentifier(schema) + u'.' + quoteIdentifier(table);
    const std::vector<Row> indexes = db.fetchAll(
        QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?, ?)"), {table, schema});
    std::optional<QString> rowid;
    if (db.fetchValue<QString>(QStringLiteral("PRAGMA %1.encoding").arg(quoteIdentifier(schema))) ==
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
    if (compared.empty() && conditions.isEmpty()) {
        return;
    }
    m_compared = !compared.empty();
    QStringList read{QStringLiteral("count(*)")};
    if (m_compared) {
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
    for (const QString& condition : conditions) {
        read << QStringLiteral("count(*) FILTER (WHERE %1)").arg(condition);
    }
    const QString rows =
        QStringLiteral("SELECT %1 FROM %2 NOT INDEXED").arg(read.join(QStringLiteral(", ")), from);
    // The rows are read in ranges of rowids that together take in every integer: the
    // sums of the parts are those of the whole. The table's ends are found in its tree;
    // where they cannot be read, the rows are read whole, and that read meets what stops
    // it in its turn.
    std::int64_t size = 0;
    std::vector<std::int64_t> bounds;
    std::optional<Row> ends;
    if (rowid) {
        try {
            ends = db.fetchOne(QStringLiteral("SELECT (SELECT min(%1) FROM %2), (SELECT max(%1) FROM %2)")
                                   .arg(*rowid, from));
        } catch (const DatabaseError&) {
            ends.reset();
        }
    }
    if (ends && ends->get<std::optional<std::int64_t>>(0) && ends->get<std::optional<std::int64_t>>(1)) {
        const auto first = *ends->get<std::optional<std::int64_t>>(0);
        const auto last = *ends->get<std::optional<std::int64_t>>(1);
        const auto span = static_cast<__int128>(last) - first + 1;
        // Only an estimate to order the reads by: rowids far apart say nothing of how many
        // rows there are, and a cap far above what a file holds keeps the estimates' sums
        // (the caller's, for all tables) from overflowing.
        size = static_cast<std::int64_t>(std::min<__int128>(span, rowEstimateCap));
        m_rowCount = size;
        const auto parts = static_cast<int>(
            std::clamp<__int128>(span / std::max<std::int64_t>(rowsPerRead, 1), 1, maximumRowReads));
        for (int part = 1; part < parts; ++part) {
            bounds.push_back(static_cast<std::int64_t>(first + span * part / parts));
        }
    }
    for (std::size_t part = 0; part <= bounds.size(); ++part) {
        QStringList range;
        if (part > 0) {
            range << QStringLiteral("%1 >= %2").arg(*rowid).arg(bounds[part - 1]);
        }
        if (part < bounds.size()) {
            range << QStringLiteral("%1 < %2").arg(*rowid).arg(bounds[part]);
        }
        m_reads.push_back(
            {QString(),
             range.isEmpty() ? rows : rows + QStringLiteral(" WHERE ") + range.join(QStringLiteral(" AND ")),
             size / std::int64_t(bounds.size() + 1)});
    }
    m_rowReads = m_reads.size();
    for (const ComparedIndex& index : compared) {
        const QString sql = QStringLiteral("SELECT count(*), %1(%2, %3, %4) FROM %5 INDEXED BY %6")
                                .arg(QLatin1String(indexDigestFunction),
                                     index.unique ? QStringLiteral("1") : QStringLiteral("0"), *rowid,
                                     index.key.join(QStringLiteral(", ")), from, quoteIdentifier(index.name));
        // An index SQLite would not read alone is listed where the comparison finds it.
        m_reads.push_back({index.name, readsTheIndexAlone(db, sql, index.name) ? sql : QString(), size});
    }
}

std::size_t TableAndIndexesReading::readCount() const {
    return m_reads.size();
}

std::int64_t TableAndIndexesReading::readSize(std::size_t which) const {
    return m_reads.at(which).size;
}

std::int64_t TableAndIndexesReading::rowCount() const {
    return m_rowCount;
}

void TableAndIndexesReading::read(Database& db, std::size_t which) {
    Read& read = m_reads.at(which);
    if (!read.sql.isEmpty()) {
        // A long value loaded after another (an index entry's row, then its key; one row's
        // value, then the next's) fills the same memory.
        const ReusedLongValueMemory reused;
        read.found = db.fetchOne(read.sql);
    }
}

TableReading TableAndIndexesReading::result() const {
    TableReading reading;
    reading.indexesUnlikeTheRows = m_notJudged;
    if (m_reads.empty()) {
        return reading;
    }
    // The parts' sums, added up as their reads add them: each index's hashes modulo 2^64.
    std::int64_t rows = 0;
    std::vector<std::uint64_t> sums(m_reads.size() - m_rowReads);
    reading.counts.assign(std::size_t(m_conditionCount), 0);
    const int firstCount = m_compared ? 2 : 1;
    for (std::size_t part = 0; part < m_rowReads; ++part) {
        const Row& found = m_reads[part].found.value();
        rows += found.get<std::int64_t>(0);
        for (int position = 0; position < m_conditionCount; ++position) {
            reading.counts[std::size_t(position)] += found.get<std::int64_t>(firstCount + position);
        }
        if (!m_compared) {
            continue;
        }
        const QByteArray partSums = found.get<std::optional<QByteArray>>(1).value_or(QByteArray());
        for (std::size_t position = 0; position < sums.size(); ++position) {
            std::uint64_t sum = 0;
            if (qsizetype((position + 1) * sizeof sum) <= partSums.size()) {
                std::memcpy(&sum, partSums.constData() + position * sizeof sum, sizeof sum);
            }
            sums[position] += sum;
        }
    }
    for (std::size_t position = 0; position < sums.size(); ++position) {
        const Read& index = m_reads[m_rowReads + position];
        if (!index.found) {
            reading.indexesUnlikeTheRows << index.index;
            continue;
        }
        const auto sum = index.found->get<std::optional<std::int64_t>>(1);
        if (index.found->get<std::int64_t>(0) != rows || !sum ||
            static_cast<std::uint64_t>(*sum) != sums[position]) {
            reading.indexesUnlikeTheRows << index.index;
        }
    }
    return reading;
}

TableReading readTableAndIndexes(Database& db, const QString& schema, const QString& table,
                                 const QStringList& conditions) {
    TableAndIndexesReading reading(db, schema, table, conditions, TableAndIndexesReading::allRowsInOneRead);
    for (std::size_t which = 0; which < reading.readCount(); ++which) {
        reading.read(db, which);
    }
    return reading.result();
}

QStringList indexesUnlikeTheirRows(Database& db, const QString& schema, const QString& table) {
    return readTableAndIndexes(db, schema, table).indexesUnlikeTheRows;
}

} // namespace Platform::Sql
