// Makes the shoot the scale road opens: a capture folder of RAW files with sidecars and
// settings files in shot folders, and a saved document with a shot for every folder and
// an output pattern, its files indexed and assigned, as a long tethered shoot leaves it.
//
// Usage: scale-road-document <capture folder> <document> <RAW files> <files per shot>

#include "../CaptureFolderGenerator.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/indexing/CaptureFolderIndexer.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: %s <capture folder> <document> <RAW files> <files per shot>\n", argv[0]);
        return 2;
    }
    const QString capture = QDir(arguments[1]).absolutePath();
    const QString document = arguments[2];
    const int files = arguments[3].toInt();
    const int perShot = arguments[4].toInt();
    if (files <= 0 || perShot <= 0 || !QDir().mkpath(capture) ||
        !BenchSupport::generateCaptureFolder(capture, files, perShot)) {
        std::fprintf(stderr, "cannot generate the capture folder\n");
        return 1;
    }
    using Platform::Sql::Database;
    Platform::Sql::DatabaseQueue queue(document, Keelstone::SessionRepository::configuration());
    Keelstone::SessionRepository(queue).prepare();
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture), std::nullopt, queue);
    Keelstone::DocumentSettings settings;
    settings.captureFolder = QUrl::fromLocalFile(capture);
    const Keelstone::CaptureFolderIndexer indexer(settings);
    queue.write([&](Database& db) {
        for (int shot = 0; shot * perShot < files; ++shot) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 1)"),
                       {BenchSupport::rawFilePath(shot * perShot, perShot).section(QLatin1Char('/'), 0, 0)});
        }
        Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true,
                                           false, db);
        std::shared_ptr<Keelstone::Progress> progress;
        indexer.indexCaptureFolder(db, progress);
        // Each file belongs to the shot of its folder, as the capture pattern assigns it.
        db.execute(QStringLiteral("UPDATE captureFile SET shotlistId = (SELECT id FROM shotlist WHERE name = "
                                  "substr(captureFile.path, 1, instr(captureFile.path, '/') - 1))"));
    });
    std::printf("%d RAW files in %d shots\n", files, (files + perShot - 1) / perShot);
    return 0;
}
