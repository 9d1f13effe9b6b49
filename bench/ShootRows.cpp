#include "ShootRows.h"

#include <QLatin1Char>
#include <QString>

namespace BenchSupport {

using namespace Platform::Sql;

void insertShootRows(Database& db, const std::vector<Keelstone::MatchingPattern>& outputPatterns,
                     int shotCount, int filesPerShot) {
    auto shotInsert = db.makeStatement(QStringLiteral("INSERT INTO shotlist (name) VALUES (?)"));
    auto fileInsert = db.makeStatement(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, "
                                                      "colorTag, shotlistId) VALUES (?, ?, ?, ?, ?)"));
    auto outputInsert =
        db.makeStatement(QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, "
                                        "matchingPatternId) VALUES (?, ?, ?, ?)"));
    int file = 0;
    for (int shot = 1; shot <= shotCount; ++shot) {
        shotInsert->execute({QStringLiteral("Look %1").arg(shot)});
        for (int index = 0; index < filesPerShot; ++index, ++file) {
            fileInsert->execute(
                {QStringLiteral("Look %1/Look %1_%2.IIQ").arg(shot).arg(index, 4, 10, QLatin1Char('0')),
                 std::int64_t{90'000'000} + file, file % 6, file % 8, shot});
            const std::int64_t fileID = db.lastInsertedRowID();
            for (const Keelstone::MatchingPattern& pattern : outputPatterns) {
                outputInsert->execute({QStringLiteral("Out/%1/%2.jpg").arg(*pattern.id).arg(fileID),
                                       (file + *pattern.id) % 3 != 0, fileID, *pattern.id});
            }
        }
    }
}

} // namespace BenchSupport
