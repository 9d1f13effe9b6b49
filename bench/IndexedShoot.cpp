/*
 * Fills a document with the rows a tethered shoot leaves for a folder made by
 * generateCaptureFolder. It points the capture and output folders at `folder`, then does all the
 * rest in one write on the queue: it turns on metadata import, inserts the shots, adds a JPEG
 * output pattern, indexes the folder, assigns the files to shots and saves the metadata read from
 * the sidecars. The indexer is built before that write, from settings that hold only the capture
 * folder.
 */
#include "IndexedShoot.h"

#include "CaptureFolderGenerator.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/indexing/CaptureFolderIndexer.h"
#include "session_core/indexing/MetadataReader.h"
#include "session_core/indexing/ShotUpdater.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QUrl>
#include <memory>

namespace BenchSupport {

void fillIndexedShoot(Platform::Sql::DatabaseQueue& queue, const QString& folder, int rawFiles,
                      int filesPerShot) {
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(folder), std::nullopt, queue);
    // The shots' JPEGs lie beside their RAW files.
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::outputFolder,
                                           QUrl::fromLocalFile(folder), std::nullopt, queue);
    Keelstone::DocumentSettings settings;
    settings.captureFolder = QUrl::fromLocalFile(folder);
    const Keelstone::CaptureFolderIndexer indexer(settings);
    queue.write([&](Platform::Sql::Database& db) {
        db.execute(QStringLiteral("UPDATE documentSettings SET autoMetadataImport = 1"));
        // One shot per started group of `filesPerShot` files. With 120 files and 50 per shot, the
        // first files are 0, 50 and 100, so three shots are made. Each shot takes the folder part
        // of its first RAW file's path as its name.
        for (int shot = 0; shot * filesPerShot < rawFiles; ++shot) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 1)"),
                       {rawFilePath(shot * filesPerShot, filesPerShot).section(QLatin1Char('/'), 0, 0)});
        }
        Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true,
                                           false, db);
        // This one empty progress is handed to indexing, assignment and metadata reading alike.
        std::shared_ptr<Keelstone::Progress> progress;
        indexer.indexCaptureFolder(db, progress);
        const Keelstone::ShotUpdater updater(db, Keelstone::sessionTokenManager(), std::nullopt);
        // Runs after indexing, in the same write, so the files it assigns are already rows.
        updater.updateShotlist(db, progress, true);
        // The live folder reads each file's sidecars as it arrives: a shoot's rows carry
        // their metadata before anyone indexes again.
        const Keelstone::MetadataReader reader(settings, db);
        Keelstone::MetadataReader::saveCaptureFiles(reader.readMetadata(progress), db);
    });
}

} // namespace BenchSupport
