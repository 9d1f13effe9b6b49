/*
 * Counts the output files an output-file count query selects, and keeps that count current between
 * commits. A full fetch stores one count per shot, with a null shot grouping outputs whose capture
 * file has no shot or is missing; the value is the sum of these counts. After a commit, refresh
 * reads the changes to shotlist, capture-file and output-file rows and works out which shots'
 * counts they can have moved. It recounts only those shots with the same filters and replaces
 * their entries. It returns nullopt, asking for a full fetch, before any fetch, when the followed
 * shot itself was inserted, removed or renumbered, or when too many shots or files changed.
 */
#include "app/data/OutputCountRefresher.h"

#include "app/data/DocumentQueries.h"
#include "app/data/IDList.h"

#include <QSet>
#include <QStringList>
#include <utility>

namespace Tessery {

using namespace Platform::Sql;

namespace {

// Past these, counting every output again is as quick as finding the shots.
constexpr qsizetype maximumChangedShots = 200;
constexpr qsizetype maximumChangedFiles = 5000;

} // namespace

// Copies the query's filters: an optional shot, an optional pattern id, and whether only outputs
// whose file exists are counted.
OutputCountRefresher::OutputCountRefresher(const OutputFileFileCountQuery& query)
    : m_shot(query.shot)
    , m_pattern(query.pattern)
    , m_processed(query.processed) {}

// These are the tables whose changes refresh reads, each with the column whose before and after
// values it needs: a capture file's shot and an output's capture file. Shotlist changes need only
// their row ids.
std::vector<FollowedRows> OutputCountRefresher::followedRows() {
    return {{QStringLiteral("shotlist"), {}},
            {QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}},
            {QStringLiteral("outputFile"), {QStringLiteral("captureFileId")}}};
}

std::map<OutputCountRefresher::ShotID, std::int64_t>
OutputCountRefresher::fetchShots(Database& db, const std::optional<std::vector<ShotID>>& shots) const {
    // Builds one grouped count with every filter joined by AND. When `shots` is given, it limits
    // the count to those shots, and a null entry stands for outputs with no shot. With no filter
    // and no `shots`, every output is counted.
    QStringList conditions;
    StatementArguments arguments;
    if (m_processed) {
        conditions << QStringLiteral("\"outputFile\".\"fileExists\" = 1");
    }
    if (m_pattern) {
        conditions << QStringLiteral("\"outputFile\".\"matchingPatternId\" = ?");
        arguments.append(DatabaseValue(*m_pattern));
    }
    if (m_shot) {
        conditions << QStringLiteral("\"captureFile\".\"shotlistId\" = ?");
        arguments.append(DatabaseValue(*m_shot));
    }
    if (shots) {
        std::vector<std::int64_t> ids;
        bool unassigned = false;
        for (const ShotID& shot : *shots) {
            if (shot) {
                ids.push_back(*shot);
            } else {
                unassigned = true;
            }
        }
        QStringList terms;
        if (!ids.empty()) {
            terms << idInList(QStringLiteral("\"captureFile\".\"shotlistId\""), ids);
        }
        if (unassigned) {
            terms << QStringLiteral("\"captureFile\".\"shotlistId\" IS NULL");
        }
        // A list that is present but yields no term becomes the condition 0, which matches no row,
        // so the result is empty rather than a count of everything.
        conditions << (terms.isEmpty()
                           ? QStringLiteral("0")
                           : QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    // An output without a capture file counts for no shot, as without a shot it counts.
    QString sql =
        QStringLiteral("SELECT \"captureFile\".\"shotlistId\" AS \"shot\", COUNT(*) AS \"count\" FROM "
                       "\"outputFile\" LEFT JOIN \"captureFile\" ON \"captureFile\".\"id\" = "
                       "\"outputFile\".\"captureFileId\"");
    if (!conditions.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    sql += QStringLiteral(" GROUP BY \"shot\"");
    // GROUP BY makes each group's shot unique, so emplace never meets a duplicate key; the null
    // key holds the outputs without a shot.
    std::map<ShotID, std::int64_t> counts;
    for (const Row& row : db.fetchAll(sql, arguments)) {
        counts.emplace(row.get<std::optional<std::int64_t>>(u"shot"), row.get<std::int64_t>(u"count"));
    }
    return counts;
}

// Needs m_counts to be set: fetch sets it just before calling this, and refresh checks it first.
OutputCountRefresher::Value OutputCountRefresher::sum() const {
    Value total = 0;
    for (const auto& [shot, count] : *m_counts) {
        total += count;
    }
    return total;
}

OutputCountRefresher::Value OutputCountRefresher::fetch(Database& db) {
    // Cleared first so that, if the shot lookup or the count throws, refresh finds no counts and
    // asks for a full fetch instead of adjusting stale ones.
    m_counts.reset();
    if (m_shot) {
        // A shot that is not there fails as the query's own fetch does, without its count.
        find<Keelstone::Shot>(db, DatabaseValue(*m_shot));
    }
    m_counts = fetchShots(db, std::nullopt);
    return sum();
}

std::optional<OutputCountRefresher::Value>
OutputCountRefresher::refresh(Database& db, const std::vector<RowChange>& changes) {
    // Without a completed fetch there is nothing to adjust.
    if (!m_counts) {
        return std::nullopt;
    }
    // Holds the ids of shots and of capture files the changes named; `unassigned` marks that the
    // null-shot group may have changed.
    QSet<std::int64_t> shots;
    QSet<std::int64_t> files;
    bool unassigned = false;
    // A side of a change that references no row counts for no shot; a side the change
    // has not (an insert's before, a removal's after) for nothing.
    const auto note = [&](const RowChange& change, const QString& column, QSet<std::int64_t>& ids) {
        const std::pair<std::optional<DatabaseValue>, bool> sides[] = {
            {change.valueBefore(column), change.kind != RowChange::Kind::insert},
            {change.valueAfter(column), change.kind != RowChange::Kind::remove}};
        for (const auto& [value, present] : sides) {
            if (!present) {
                continue;
            }
            // A stored value that is not an integer, NULL included, counts as no reference.
            const auto* id = value ? std::get_if<std::int64_t>(&value->storage()) : nullptr;
            if (id) {
                ids << *id;
            } else {
                unassigned = true;
            }
        }
    };
    for (const RowChange& change : changes) {
        if (change.table == QLatin1String("shotlist")) {
            // Inserting, removing or renumbering the followed shot can make the query fail or
            // succeed anew, so only a full fetch decides. Other shotlist changes are ignored,
            // since the count reads no shotlist column.
            if (m_shot && (change.rowID == *m_shot || change.oldRowID == *m_shot) &&
                (change.kind != RowChange::Kind::update || change.rowID != change.oldRowID)) {
                return std::nullopt;
            }
        } else if (change.table == QLatin1String("capturefile")) {
            note(change, QStringLiteral("shotlistId"), shots);
        } else if (change.table == QLatin1String("outputfile")) {
            note(change, QStringLiteral("captureFileId"), files);
        }
        // Checked after every change, so a large commit gives up before all its ids are collected.
        if (shots.size() > maximumChangedShots || files.size() > maximumChangedFiles) {
            return std::nullopt;
        }
    }
    if (!files.isEmpty()) {
        // An output counts for the shot its file belongs to now (a file that moved named
        // both shots above); a file that is gone or has no shot, for none.
        const std::vector<std::int64_t> ids(files.begin(), files.end());
        const std::vector<Row> owners =
            db.fetchAll(QStringLiteral("SELECT id, shotlistId FROM captureFile WHERE ") +
                        idInList(QStringLiteral("id"), ids));
        // A file id that is not found belongs to a capture file gone in the commit, and its
        // remaining outputs fall into the null-shot group. Example: with files {4, 9} where only 4
        // is found and owned by shot 2, both shot 2 and the null group are recounted.
        if (std::size_t(owners.size()) < ids.size()) {
            unassigned = true;
        }
        for (const Row& owner : owners) {
            if (const auto shot = owner.get<std::optional<std::int64_t>>(u"shotlistId")) {
                shots << *shot;
            } else {
                unassigned = true;
            }
        }
    }
    // Only groups the query counts are recounted: with a followed shot, other shots are dropped,
    // and the null group matters only when no shot is followed.
    std::vector<ShotID> touched;
    for (const std::int64_t shot : shots) {
        if (!m_shot || shot == *m_shot) {
            touched.emplace_back(shot);
        }
    }
    if (unassigned && !m_shot) {
        touched.emplace_back(std::nullopt);
    }
    // The owner lookup can add shots past the earlier check, so the limit is applied again.
    if (std::ssize(touched) > maximumChangedShots) {
        return std::nullopt;
    }
    // When no touched group is counted, the changes cannot move the total.
    if (touched.empty()) {
        return sum();
    }
    std::map<ShotID, std::int64_t> fresh = fetchShots(db, touched);
    // Touched shots are erased before merging because a shot that lost its last output has no row
    // in `fresh` and must fall to zero. Merge then moves in every fresh entry, since none of their
    // keys remain.
    for (const ShotID& shot : touched) {
        m_counts->erase(shot);
    }
    m_counts->merge(fresh);
    return sum();
}

} // namespace Tessery
