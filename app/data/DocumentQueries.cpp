/*
 * Holds the fetch code of the document's queries: settings, matching patterns, output files, shots
 * with their file counts and shotlist counts. Each one reads through a request or raw SQL on the
 * given database. The presence queries read with an id parameter, so that the table is watched
 * even when no row matches.
 */
#include "app/data/DocumentQueries.h"

#include "app/data/ShotStatusDisplay.h"
#include "platform/sql/Record.h"

namespace Tessery {

using namespace Keelstone;
using namespace Platform::Sql;

// A default-constructed settings value is built once and copied out on each call.
DocumentSettings DocumentSettingsQuery::defaultValue() {
    static const DocumentSettings shared;
    return shared;
}

DocumentSettings DocumentSettingsQuery::fetch(Database& db) const {
    return DocumentSettings::find(db, baseURL);
}

MatchingPatternQuery::Value MatchingPatternQuery::fetch(Database& db) const {
    // Only patterns whose output flag equals `isOutput`, sorted by name.
    return MatchingPattern::filterIsOutput(isOutput).orderByName().fetchAll(db);
}

PatternPresence::Value PatternPresence::fetch(Database& db) const {
    // Reads the table also without an id, so that the observation watches it.
    return fetchOne<MatchingPattern>(db, QStringLiteral("SELECT * FROM \"matchingPattern\" WHERE \"id\" = ?"),
                                     {DatabaseValue(patternID)});
}

// Returns the earliest stored wizard output pattern by id. If there is none, or the read fails, it
// returns a new pattern with no id and its flags set.
MatchingPattern wizardOutputPattern(Database& db) {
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

OutputFileQuery::Value OutputFileQuery::fetch(Database& db) const {
    return OutputFile::all()
        .filterCaptureFile(captureFileID)
        .filterMatchingPattern(matchedPatternID)
        .fetchOne(db);
}

OutputFileFileCountQuery::Value OutputFileFileCountQuery::fetch(Database& db) const {
    // Each set option narrows the request further: first the shot's output files, then only
    // existing files, then one pattern.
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
    // The raw status value, then U+001F, then the display name. Raw value 2, for example, gives
    // "2", the separator and that status's name.
    return QString::number(status.rawValue) + QChar(0x1F) + displayName(status);
}

ShotQuery::ShotCount ShotQuery::ShotCount::fromRow(const Row& row) {
    return {Shot::fromRow(row), row.get<std::int64_t>(u"captureFileCount"),
            row.get<std::int64_t>(u"outputFileCount")};
}

ShotQuery::Value ShotQuery::fetch(Database& db) const {
    // The LEFT JOINs keep shots without files, so they count 0. DISTINCT is needed because each
    // output row repeats its capture file. Putting `fileExists` in the ON clause keeps capture
    // files whose outputs are missing.
    const QString sql =
        QStringLiteral(
            "SELECT \"shotlist\".*, COUNT(DISTINCT \"captureFile\".\"id\") AS \"captureFileCount\", "
            "COUNT(DISTINCT \"outputFile\".\"id\") AS \"outputFileCount\" FROM \"shotlist\" "
            "LEFT JOIN \"captureFile\" ON \"captureFile\".\"shotlistId\" = \"shotlist\".\"id\" "
            "LEFT JOIN \"outputFile\" ON \"outputFile\".\"captureFileId\" = \"captureFile\".\"id\" "
            "AND \"fileExists\" GROUP BY \"shotlist\".\"id\" ORDER BY %1, %2")
            .arg(localizedOrdering(QStringLiteral("\"shotlist\".\"nickname\"")),
                 localizedOrdering(QStringLiteral("\"shotlist\".\"name\"")));
    Value shots;
    for (const Row& row : db.fetchAll(sql)) {
        shots.push_back(ShotCount::fromRow(row));
    }
    return shots;
}

ShotPresenceQuery::Value ShotPresenceQuery::fetch(Database& db) const {
    // Reads the table also without an id, so that the observation watches it.
    return fetchOne<Shot>(db, QStringLiteral("SELECT * FROM \"shotlist\" WHERE \"id\" = ?"),
                          {DatabaseValue(shotID)});
}

ShotlistCountsQuery::Value ShotlistCountsQuery::fetch(Database& db) const {
    return ShotlistCounts::find(db);
}

} // namespace Tessery
