#include "app/data/queries/DocumentQueries.h"

#include "app/data/formatting/ShotStatusDisplay.h"
#include "app/data/queries/ChangedIDs.h"
#include "app/data/queries/IDList.h"
#include "app/data/queries/ShownText.h"
#include "platform/sql/Record.h"

#include <QHash>
#include <QSet>

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

DocumentSettings DocumentSettingsQuery::defaultValue() {
    static const DocumentSettings shared;
    return shared;
}

DocumentSettings DocumentSettingsQuery::fetch(ReadOnlyDatabase db) const {
    return DocumentSettings::find(db, baseURL);
}

MatchingPatternQuery::Value MatchingPatternQuery::fetch(ReadOnlyDatabase db) const {
    return MatchingPattern::filterIsOutput(isOutput).orderByName().fetchAll(db);
}

PatternPresence::Value PatternPresence::fetch(ReadOnlyDatabase db) const {
    // Reads the table also without an id, so that the observation watches it.
    return fetchOne<MatchingPattern>(db, QStringLiteral("SELECT * FROM \"matchingPattern\" WHERE \"id\" = ?"),
                                     {DatabaseValue(patternID)});
}

MatchingPattern wizardOutputPattern(ReadOnlyDatabase db) {
    try {
        if (auto stored = MatchingPattern::filterIsOutput(true)
                              .filterWizards()
                              .order(QStringLiteral("id"))
                              .fetchOne(db)) {
            return std::move(*stored);
        }
    } catch (const std::exception&) {
        // A document that cannot be read offers the new pattern, as one without any.
    }
    return MatchingPattern(std::nullopt, QStringLiteral("Recipe name"), QString(), true, true);
}

OutputFileQuery::Value OutputFileQuery::fetch(ReadOnlyDatabase db) const {
    return OutputFile::all()
        .filterCaptureFile(captureFileID)
        .filterMatchingPattern(matchedPatternID)
        .fetchOne(db);
}

OutputFileFileCountQuery::Value OutputFileFileCountQuery::fetch(ReadOnlyDatabase db) const {
    OutputFileRequest request = OutputFile::all();
    if (shot) {
        request = find<Shot>(db, DatabaseValue(*shot)).outputFiles();
    }
    if (processed) {
        request = request.filterFileExists(true);
    }
    if (pattern) {
        request = request.filterMatchingPattern(pattern);
    }
    return request.fetchCount(db);
}

QString ShotQuery::ShotCount::statusGroupKey() const {
    const ShotStatus status = shot.status.displayStatus();
    return QString::number(status.rawValue) + QChar(0x1F) + displayName(status);
}

ShotQuery::ShotCount ShotQuery::ShotCount::fromRow(const Row& row) {
    return {Shot::fromRow(row), row.get<std::int64_t>(u"captureFileCount"),
            row.get<std::int64_t>(u"outputFileCount")};
}

ShotQuery::Value ShotQuery::fetch(ReadOnlyDatabase db) const {
    return fetchShots(db, std::nullopt);
}

ShotQuery::Value ShotQuery::fetchShots(ReadOnlyDatabase db,
                                       const std::optional<std::vector<std::int64_t>>& ids) {
    // Each shot's counts in subqueries of their own, through the indexes on the files'
    // shot and the outputs' file: grouping the joined rows would read a shot's columns,
    // a long text among them, once more.
    const QString sql =
        QStringLiteral(
            "SELECT %1, (SELECT COUNT(*) FROM \"captureFile\" WHERE \"captureFile\".\"shotlistId\" = "
            "\"shotlist\".\"id\") AS \"captureFileCount\", (SELECT COUNT(*) FROM \"captureFile\" JOIN "
            "\"outputFile\" ON \"outputFile\".\"captureFileId\" = \"captureFile\".\"id\" WHERE "
            "\"captureFile\".\"shotlistId\" = \"shotlist\".\"id\" AND \"outputFile\".\"fileExists\") AS "
            "\"outputFileCount\" FROM \"shotlist\" %2 ORDER BY %3, %4")
            .arg(ShownText::shotColumns(Texts::shown),
                 ids ? QStringLiteral("WHERE ") + idInList(QStringLiteral("\"shotlist\".\"id\""), *ids)
                     : QString(),
                 localizedOrdering(ShownText::orderedText(Texts::shown, Shot::Columns::nickname)),
                 localizedOrdering(ShownText::orderedText(Texts::shown, Shot::Columns::name)));
    const std::vector<Row> rows = fetchAll(db, sql);
    Value shots;
    shots.reserve(qsizetype(rows.size()));
    for (const Row& row : rows) {
        shots.push_back(ShotCount::fromRow(row));
        ShownText::showTexts(shots.back().shot);
    }
    return shots;
}

std::vector<FollowedRows> ShotQuery::Refresher::followedRows() {
    return {{QStringLiteral("shotlist"), {QStringLiteral("name"), QStringLiteral("nickname")}},
            {QStringLiteral("captureFile"), {QStringLiteral("shotlistId")}},
            {QStringLiteral("outputFile"), {QStringLiteral("captureFileId")}}};
}

ShotQuery::Value ShotQuery::Refresher::fetch(ReadOnlyDatabase db) {
    m_rows.reset();
    m_rows = fetchShots(db, std::nullopt);
    return *m_rows;
}

std::optional<ShotQuery::Value> ShotQuery::Refresher::refresh(ReadOnlyDatabase db,
                                                              const std::vector<RowChange>& changes) {
    if (!m_rows) {
        return std::nullopt;
    }
    // The shot rows first: a change that moves rows needs a full fetch, and no file read.
    QSet<std::int64_t> changedRows;
    for (const RowChange& change : changes) {
        if (change.table == QLatin1String("shotlist")) {
            // The order is by name: a shot that came, went or was renamed moves rows.
            if (change.kind != RowChange::Kind::update || change.rowID != change.oldRowID ||
                change.valueBefore(QStringLiteral("name")) != change.valueAfter(QStringLiteral("name")) ||
                change.valueBefore(QStringLiteral("nickname")) !=
                    change.valueAfter(QStringLiteral("nickname"))) {
                return std::nullopt;
            }
            changedRows << change.rowID;
        }
    }
    std::optional<ChangedShots> changed = changedShots(db, changes);
    if (!changed) {
        return std::nullopt;
    }
    QSet<std::int64_t>& shots = changed->shots;
    shots.unite(changedRows);
    if (shots.size() > maximumChangedShots) {
        return std::nullopt;
    }
    if (shots.isEmpty()) {
        return m_rows;
    }
    const Value fresh = fetchShots(db, std::vector<std::int64_t>(shots.begin(), shots.end()));
    QHash<std::int64_t, const ShotCount*> byID;
    for (const ShotCount& row : fresh) {
        byID.insert(row.id().value_or(0), &row);
    }
    // In place: the views share the rows delivered last, so the first change copies them
    // once. A refresh that gives up is followed by a full fetch, which replaces them.
    Value& rows = *m_rows;
    qsizetype replaced = 0;
    for (ShotCount& row : rows) {
        const std::int64_t id = row.id().value_or(0);
        if (!shots.contains(id)) {
            continue;
        }
        const auto found = byID.constFind(id);
        if (found == byID.constEnd()) {
            // Gone without a change to its row: only a full fetch tells where things are.
            return std::nullopt;
        }
        row = **found;
        ++replaced;
    }
    if (replaced != fresh.size()) {
        return std::nullopt;
    }
    return m_rows;
}

ShotlistEmptyQuery::Value ShotlistEmptyQuery::fetch(ReadOnlyDatabase db) const {
    return fetchValue<bool>(db, QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM \"shotlist\")"))
        .value_or(true);
}

ShotPresenceQuery::Value ShotPresenceQuery::fetch(ReadOnlyDatabase db) const {
    // Reads the table also without an id, so that the observation watches it.
    std::optional<Shot> shot = fetchOne<Shot>(db,
                                              QStringLiteral("SELECT %1 FROM \"shotlist\" WHERE \"id\" = ?")
                                                  .arg(ShownText::shotColumns(Texts::shown)),
                                              {DatabaseValue(shotID)});
    if (shot) {
        ShownText::showTexts(*shot);
    }
    return shot;
}

ShotlistCountsQuery::Value ShotlistCountsQuery::fetch(ReadOnlyDatabase db) const {
    return ShotlistCounts::find(db);
}

} // namespace Tessery
