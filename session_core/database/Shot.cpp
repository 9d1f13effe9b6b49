/*
 * Implements the shot record and its request type: ordering shots for file assignment, joining
 * per-shot file aggregates, editing the dropped flag and the set list, requesting a shot's capture
 * and output files, recomputing the status and writing back only its column, and converting to and
 * from database rows. The dropped flag is one member of the ShotStatus set, so setDropped and
 * updateStatus both keep it alongside the computed status. qHash uses every field that the
 * defaulted equality compares.
 */
#include "session_core/database/Shot.h"

#include "platform/sql/Database.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/OutputFile.h"

namespace Keelstone {

using namespace Platform::Sql;

ShotRequest::ShotRequest()
    : QueryRequest(Shot::databaseTableName) {}

ShotRequest ShotRequest::orderByName() const {
    return order(QStringLiteral("%1, %2").arg(localizedOrdering(qualified(Shot::Columns::nickname)),
                                              localizedOrdering(qualified(Shot::Columns::name))));
}

// LEFT JOIN keeps shots with no capture files, and grouping by the shot's id folds the joined rows
// back to one row per shot, so each aggregate covers only that shot's files.
ShotRequest ShotRequest::annotatedWithCaptureFiles(const std::vector<SelectionColumn>& aggregates) const {
    return joining(QStringLiteral("LEFT JOIN \"captureFile\" ON \"captureFile\".\"shotlistId\" = %1")
                       .arg(qualified(QStringLiteral("id"))))
        .annotated(aggregates)
        .group(qualified(QStringLiteral("id")));
}

// The parameters take nickname before setList, opposite to the members' declaration order, which
// decides the order of initialization.
Shot::Shot(std::optional<std::int64_t> id, QString name, std::optional<QString> nickname,
           std::optional<QString> setList)
    : id(id)
    , name(std::move(name))
    , setList(std::move(setList))
    , nickname(std::move(nickname)) {}

void Shot::setDropped(bool dropped) {
    if (dropped) {
        status.insert(ShotStatus::dropped());
    } else {
        status.remove(ShotStatus::dropped());
    }
}

void Shot::setTrimmingSetList(const std::optional<QString>& value) {
    if (!value) {
        setList.reset();
        return;
    }
    // Example: "/a/b/" gives "a/b". "///" moves start to 3, where end stops, and stores an empty
    // string, not an absent set list.
    qsizetype start = 0;
    qsizetype end = value->size();
    while (start < end && value->at(start) == QLatin1Char('/')) {
        ++start;
    }
    while (end > start && value->at(end - 1) == QLatin1Char('/')) {
        --end;
    }
    setList = value->mid(start, end - start);
}

CaptureFileRequest Shot::captureFiles() const {
    // Bound as NULL for a shot without id, which matches no file (not the unassigned ones).
    return CaptureFile::all().filter(QStringLiteral("\"captureFile\".\"shotlistId\" = ?"),
                                     {DatabaseValue(id)});
}

// An inner join through captureFile, so only outputs linked to an existing capture file of this
// shot are returned; a shot without id binds NULL and gets none.
OutputFileRequest Shot::outputFiles() const {
    return OutputFile::all()
        .joining(QStringLiteral(
            "JOIN \"captureFile\" ON \"captureFile\".\"id\" = \"outputFile\".\"captureFileId\""))
        .filter(QStringLiteral("\"captureFile\".\"shotlistId\" = ?"), {DatabaseValue(id)});
}

bool Shot::updateStatus(Database& db) {
    const DatabaseValue shotID(id);
    const std::int64_t captureFiles =
        db.fetchValue<std::int64_t>(QStringLiteral("SELECT COUNT(*) FROM captureFile WHERE shotlistId = ?"),
                                    {shotID})
            .value_or(0);
    // Only the patterns that expect files of this shot: one that renders an empty path
    // (a new pattern starts empty) expects none, and must not keep it from completing.
    // Both output counts in one pass over the shot's outputs.
    const std::optional<Row> outputs = db.fetchOne(
        QStringLiteral("SELECT COUNT(DISTINCT outputFile.matchingPatternId), "
                       "COUNT(*) FILTER (WHERE outputFile.fileExists = 1) FROM outputFile JOIN captureFile "
                       "ON captureFile.id = outputFile.captureFileId WHERE captureFile.shotlistId = ?"),
        {shotID});
    // A missing row or a NULL count is read as 0, so a shot without outputs computes with zero
    // patterns and zero existing files.
    const std::int64_t outputPatterns =
        outputs ? outputs->get<std::optional<std::int64_t>>(0).value_or(0) : 0;
    const std::int64_t existingOutputs =
        outputs ? outputs->get<std::optional<std::int64_t>>(1).value_or(0) : 0;
    // Computed before the id check, so even an unstored shot leaves with its up-to-date status in
    // memory.
    status = ShotStatus::fromCounts(captureFiles, existingOutputs, dropped(), outputPatterns);
    if (!id) {
        return false;
    }
    db.cachedStatement(QStringLiteral("UPDATE shotlist SET status = ? WHERE id = ?"))
        .execute({status.rawValue, *id});
    // The change count tells whether a row with this id existed; a deleted shot gives false.
    return db.changesCount() > 0;
}

Shot Shot::fromRow(const Row& row) {
    Shot shot;
    shot.id = row.get<std::optional<std::int64_t>>(u"id");
    shot.name = row.get<QString>(u"name");
    shot.setList = row.get<std::optional<QString>>(u"setList");
    shot.nickname = row.get<std::optional<QString>>(u"nickname");
    shot.status = ShotStatus(row.get<std::int64_t>(u"status"));
    return shot;
}

void Shot::encode(PersistenceContainer& container) const {
    // The id has no entry in Columns, so its key is written out here.
    container.set(QStringLiteral("id"), id);
    container.set(Columns::name, name);
    container.set(Columns::setList, setList);
    container.set(Columns::nickname, nickname);
    container.set(Columns::status, status.rawValue);
}

size_t qHash(const Shot& shot, size_t seed) {
    QtPrivate::QHashCombine combine;
    // The presence flag goes in before each optional value, so a missing id and an id of 0 feed
    // different inputs to the hash.
    seed = combine(seed, shot.id.has_value());
    seed = combine(seed, shot.id.value_or(0));
    seed = combine(seed, shot.name);
    seed = combine(seed, shot.setList.has_value());
    seed = combine(seed, shot.setList.value_or(QString()));
    seed = combine(seed, shot.nickname.has_value());
    seed = combine(seed, shot.nickname.value_or(QString()));
    return combine(seed, shot.status.rawValue);
}

} // namespace Keelstone
