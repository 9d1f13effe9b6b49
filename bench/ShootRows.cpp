/*
 * Makes a synthetic shoot twice over: as shot, capture-file and output rows in a document, and as
 * sized files on disk. Both functions walk shots from 1 and files in the same order with one
 * running file counter. Because of that, the paths and sizes from the shared helpers agree between
 * the rows and the files.
 */
#include "ShootRows.h"

#include <QDir>
#include <QFile>
#include <QLatin1Char>
#include <QString>

namespace BenchSupport {

using namespace Platform::Sql;

namespace {

// The capture file `index` of shot `shot`, relative to the capture folder.
QString shootFilePath(int shot, int index) {
    // The index is padded to four digits: shot 3, index 7 gives "Look 3/Look 3_0007.IIQ".
    return QStringLiteral("Look %1/Look %1_%2.IIQ").arg(shot).arg(index, 4, 10, QLatin1Char('0'));
}

// The size of the shoot's file number `file`, counted over every shot.
std::int64_t shootFileSize(int file) {
    // Each file gets its own size: file 0 is 90,000,000 bytes and file 51 is 90,000,051.
    return std::int64_t{90'000'000} + file;
}

} // namespace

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
            // Ratings cycle through 0 to 5 and colour tags through 0 to 7. The shot id is the
            // loop's shot number, counted from 1 in the order the shots were inserted.
            fileInsert->execute({shootFilePath(shot, index), shootFileSize(file), file % 6, file % 8, shot});
            // Read before the output inserts, which would change the last inserted row.
            const std::int64_t fileID = db.lastInsertedRowID();
            for (const Keelstone::MatchingPattern& pattern : outputPatterns) {
                // An output is absent when (file + pattern id) is divisible by 3: file 2 with
                // pattern 1 is absent, so about one in three is missing.
                outputInsert->execute({QStringLiteral("Out/%1/%2.jpg").arg(*pattern.id).arg(fileID),
                                       (file + *pattern.id) % 3 != 0, fileID, *pattern.id});
            }
        }
    }
}

bool writeShootFiles(const QString& captureFolder, int shotCount, int filesPerShot) {
    const QDir folder(captureFolder);
    int file = 0;
    for (int shot = 1; shot <= shotCount; ++shot) {
        if (!folder.mkpath(QStringLiteral("Look %1").arg(shot))) {
            return false;
        }
        for (int index = 0; index < filesPerShot; ++index, ++file) {
            QFile raw(folder.filePath(shootFilePath(shot, index)));
            // Resizing without writing leaves a hole of the row's size. The first failure stops
            // the walk, and files already made stay.
            if (!raw.open(QIODevice::WriteOnly) || !raw.resize(shootFileSize(file))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace BenchSupport
