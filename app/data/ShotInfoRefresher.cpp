#include "app/data/ShotInfoRefresher.h"

#include "app/data/ReportOutputPatterns.h"
#include "app/data/ShotInfoQuery.h"
#include "platform/core/LocalizedCompare.h"

#include <QSet>
#include <algorithm>
#include <cstring>

namespace Tessery {

using namespace Platform::Sql;
using Keelstone::ShotInfo;

namespace {

// Past these, reading everything again is as quick as finding the shots.
constexpr std::size_t maximumChangedShots = 200;
constexpr std::size_t maximumChangedFiles = 5000;

// SQLite's order of two values under the overview's collation: NULL, then numbers by
// value, then text in the localized standard order, then blobs bytewise.
int compareValues(const DatabaseValue& left, const DatabaseValue& right) {
    const auto rank = [](const DatabaseValue& value) {
        const auto& storage = value.storage();
        if (value.isNull()) {
            return 0;
        }
        if (std::holds_alternative<std::int64_t>(storage) || std::holds_alternative<double>(storage)) {
            return 1;
        }
        return std::holds_alternative<QString>(storage) ? 2 : 3;
    };
    const int leftRank = rank(left);
    const int rightRank = rank(right);
    if (leftRank != rightRank) {
        return leftRank < rightRank ? -1 : 1;
    }
    const auto& a = left.storage();
    const auto& b = right.storage();
    switch (leftRank) {
    case 1: {
        const auto* leftInteger = std::get_if<std::int64_t>(&a);
        const auto* rightInteger = std::get_if<std::int64_t>(&b);
        if (leftInteger && rightInteger) {
            return *leftInteger < *rightInteger ? -1 : *leftInteger > *rightInteger ? 1 : 0;
        }
        const double x = leftInteger ? double(*leftInteger) : std::get<double>(a);
        const double y = rightInteger ? double(*rightInteger) : std::get<double>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2:
        return Platform::localizedStandardCompare(std::get<QString>(a), std::get<QString>(b));
    case 3: {
        const QByteArray& x = std::get<QByteArray>(a);
        const QByteArray& y = std::get<QByteArray>(b);
        const int common =
            std::memcmp(x.constData(), y.constData(), std::size_t(std::min(x.size(), y.size())));
        return common != 0 ? common : x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    default:
        return 0;
    }
}

std::optional<std::int64_t> integerValue(const std::optional<DatabaseValue>& value) {
    if (!value) {
        return std::nullopt;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value->storage())) {
        return *integer;
    }
    return std::nullopt;
}

} // namespace

ShotInfoRefresher::ShotInfoRefresher(const ShotInfoQuery& query)
    : m_sortOrder(query.sortOrder) {}

std::vector<FollowedRows> ShotInfoRefresher::followedRows() {
    return {{QStringLiteral("shotlist"), {}},
            {QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}},
            {QStringLiteral("outputFile"), {QStringLiteral("captureFileId")}}};
}

std::vector<DatabaseValue> ShotInfoRefresher::sortKeys(const Row& row) const {
    std::vector<DatabaseValue> keys;
    keys.reserve(m_sortOrder.size());
    for (const ShotInfoComparator& comparator : m_sortOrder) {
        keys.push_back(row.value(comparator.column.name));
    }
    return keys;
}

bool ShotInfoRefresher::isBefore(const std::vector<DatabaseValue>& keys, std::int64_t id,
                                 std::size_t index) const {
    const std::vector<DatabaseValue>& other = m_sortKeys[index];
    for (std::size_t term = 0; term < m_sortOrder.size(); ++term) {
        const int order = compareValues(keys[term], other[term]);
        if (order != 0) {
            return m_sortOrder[term].order == SortOrder::forward ? order < 0 : order > 0;
        }
    }
    return id < m_rows[index].id().value_or(0);
}

ShotInfoRefresher::Value ShotInfoRefresher::fetch(Database& db) {
    m_fetched = false;
    m_outputPatterns = reportOutputPatterns(db);
    Value rows;
    std::vector<std::vector<DatabaseValue>> keys;
    for (const Row& row : ShotInfoQuery::fetchRows(db, m_outputPatterns, m_sortOrder, std::nullopt)) {
        rows.push_back(ShotInfo::fromRow(row));
        keys.push_back(sortKeys(row));
    }
    m_rows = std::move(rows);
    m_sortKeys = std::move(keys);
    m_fetched = true;
    return m_rows;
}

std::optional<std::vector<std::int64_t>>
ShotInfoRefresher::changedShots(Database& db, const std::vector<RowChange>& changes) const {
    QSet<std::int64_t> shots;
    QSet<std::int64_t> files;
    for (const RowChange& change : changes) {
        if (change.table == QLatin1String("shotlist")) {
            shots << change.rowID << change.oldRowID;
        } else if (change.table == QLatin1String("capturefile")) {
            // A file counts for the shot it left and the shot it joined.
            for (const auto& shot : {integerValue(change.valueBefore(QStringLiteral("shotlistId"))),
                                     integerValue(change.valueAfter(QStringLiteral("shotlistId")))}) {
                if (shot) {
                    shots << *shot;
                }
            }
        } else if (change.table == QLatin1String("outputfile")) {
            for (const auto& file : {integerValue(change.valueBefore(QStringLiteral("captureFileId"))),
                                     integerValue(change.valueAfter(QStringLiteral("captureFileId")))}) {
                if (file) {
                    files << *file;
                }
            }
        }
        if (std::size_t(shots.size()) > maximumChangedShots ||
            std::size_t(files.size()) > maximumChangedFiles) {
            return std::nullopt;
        }
    }
    if (!files.isEmpty()) {
        // An output counts for the shot its file belongs to now; a file that moved
        // between shots named both above.
        QStringList ids;
        for (const std::int64_t file : files) {
            ids << QString::number(file);
        }
        const auto owners = db.fetchValues<std::int64_t>(
            QStringLiteral(
                "SELECT DISTINCT shotlistId FROM captureFile WHERE shotlistId IS NOT NULL AND id IN (%1)")
                .arg(ids.join(QStringLiteral(", "))));
        for (const std::int64_t shot : owners) {
            shots << shot;
        }
    }
    std::vector<std::int64_t> sorted(shots.begin(), shots.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::optional<ShotInfoRefresher::Value> ShotInfoRefresher::refresh(Database& db,
                                                                   const std::vector<RowChange>& changes) {
    if (!m_fetched) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::int64_t>> changed = changedShots(db, changes);
    if (!changed || changed->size() > maximumChangedShots) {
        return std::nullopt;
    }
    const std::vector<std::int64_t>& shots = *changed;
    if (shots.empty()) {
        // Only unassigned files changed: nothing the overview shows.
        return m_rows;
    }
    const std::vector<Row> rows = ShotInfoQuery::fetchRows(db, m_outputPatterns, m_sortOrder, shots);
    // Any failure above leaves the rows as they were; from here nothing throws but
    // allocation, after which the next value is fetched in full.
    m_fetched = false;
    std::size_t kept = 0;
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        if (!std::binary_search(shots.begin(), shots.end(), m_rows[index].id().value_or(0))) {
            if (kept != index) {
                m_rows[kept] = std::move(m_rows[index]);
                m_sortKeys[kept] = std::move(m_sortKeys[index]);
            }
            ++kept;
        }
    }
    m_rows.resize(kept);
    m_sortKeys.resize(kept);
    for (const Row& row : rows) {
        ShotInfo info = ShotInfo::fromRow(row);
        std::vector<DatabaseValue> keys = sortKeys(row);
        const std::int64_t id = info.id().value_or(0);
        // The first place whose row does not come before the new one.
        std::size_t low = 0;
        std::size_t high = m_rows.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (isBefore(keys, id, middle)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        m_rows.insert(m_rows.begin() + std::ptrdiff_t(low), std::move(info));
        m_sortKeys.insert(m_sortKeys.begin() + std::ptrdiff_t(low), std::move(keys));
    }
    m_fetched = true;
    return m_rows;
}

} // namespace Tessery
