// A shotlist another SQLite program has open, or left, in write-ahead-log mode: part of
// what it holds is in the log beside the file, which a copy of the file alone loses.
#include "app/document/SessionWorker.h"
#include "app/document/ShotlistDocument.h"
#include "app/document/tests/DocumentFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace DocumentTesting;

std::int64_t shotsIn(Platform::Document* document) {
    return shotlist(document).worker()->dbQueue().read([](Platform::Sql::Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist")).value_or(-1);
    });
}

QString savedWithShots(Platform::DocumentController& controller, const QString& path, int shots) {
    auto* document = newSeededDocument(controller);
    for (int shot = 0; shot < shots; ++shot) {
        finish(shotlist(document).worker()->addShot());
    }
    controller.saveAs(*document, path);
    controller.discard(*document);
    return path;
}

// What SQLite reads opens, every committed row of the log among them; the user is told
// when the other program still has the file; the file is left as it was. A save leaves
// no log or shared memory beside the new file, so any reader then reads what was saved.
TEST(WriteAheadLogReliability, ADocumentWithALogBesideItOpensAsSqliteReadsItAndSavesWithoutIt) {
    for (const bool stillOpen : {true, false}) {
        SCOPED_TRACE(stillOpen ? "held by another program" : "left by a program that was killed");
        QTemporaryDir folder;
        SharedController controller;
        const QString path =
            savedWithShots(*controller, folder.filePath(QStringLiteral("Shoot.shotlist")), 2);
        LogWriter writer(path);
        if (!stillOpen) {
            writer.kill();
        }
        ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
        const QByteArray before = readFile(path);
        const QByteArray logBefore = readFile(path + QStringLiteral("-wal"));

        Platform::Document* document = controller->openDocument(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(shotsIn(document), 5);
        const std::vector<Platform::Document::Notice> notices = document->takeOpenNotices();
        if (stillOpen) {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices[0].text, QStringLiteral("“Shoot.shotlist” is open in another program."));
        } else {
            EXPECT_TRUE(notices.empty());
        }
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(readFile(path + QStringLiteral("-wal")), logBefore);

        finish(shotlist(document).worker()->addShot());
        ASSERT_TRUE(controller->save(*document));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
        EXPECT_EQ(sqliteCli(path, QStringLiteral("SELECT count(*) FROM shotlist;")), QStringLiteral("6"));
        controller->discard(*document);
    }
}

} // namespace
