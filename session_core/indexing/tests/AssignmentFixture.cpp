/*
 * Helpers that fill a document with shots and unassigned capture files, rewrite its capture
 * pattern, and read back which shot each file ended up in, each inside one write or read of the
 * queue. A test seeds with seedShotsAndFiles and setCapturePattern, runs an assignment, then
 * compares the map from shotsByPath.
 */
#include "session_core/indexing/tests/AssignmentFixture.h"

#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"

namespace IndexingTesting {

using namespace Keelstone;
using namespace Platform::Sql;

void seedShotsAndFiles(DatabaseQueue& queue, const std::vector<ShotSeed>& shots, const QStringList& paths) {
    queue.write([&](Database& db) {
        for (const ShotSeed& seed : shots) {
            Shot shot(std::nullopt, seed.name, seed.nickname, seed.setList);
            insert(db, shot);
        }
        for (const QString& path : paths) {
            // Every file gets size 100, no color tag and an empty last field, so each seeded file
            // starts with no shot.
            CaptureFile file(std::nullopt, path, 100, 0, ColorTag::none, std::nullopt);
            insert(db, file);
        }
    });
}

void setCapturePattern(DatabaseQueue& queue, const QString& pattern) {
    queue.write([&](Database& db) {
        MatchingPattern capture = MatchingPattern::capturePattern(db);
        // The existing pattern row is changed in place by its id, so later capturePattern calls
        // return the new text.
        db.execute(QStringLiteral("UPDATE matchingPattern SET pattern = ? WHERE id = ?"),
                   {pattern, *capture.id});
    });
}

QMap<QString, QString> shotsByPath(DatabaseQueue& queue) {
    return queue.read([](Database& db) {
        QMap<QString, QString> result;
        for (const Row& row : db.fetchAll(QStringLiteral("SELECT captureFile.path, shotlist.name FROM "
                                                         "captureFile LEFT JOIN shotlist ON shotlist.id = "
                                                         "captureFile.shotlistId"))) {
            // The LEFT JOIN keeps files with no shot, and their NULL name becomes an empty
            // QString, which is how the tests write an unassigned file.
            result.insert(row.get<QString>(0), row.get<std::optional<QString>>(1).value_or(QString()));
        }
        return result;
    });
}

} // namespace IndexingTesting
