// Shotlists this version must not open as if they were its own: a newer version's,
// which a save would write back without what that version keeps, and damaged ones,
// which would open as an empty window.
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace DocumentTesting;
using Tessery::ShotlistDocumentError;

TEST(ShotlistSchema, ANewerOrIncompleteShotlistIsRefusedAndLeftAsItWas) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = folder.filePath(QStringLiteral("Source.shotlist"));
    {
        auto* document = newSeededDocument(*controller);
        finish(shotlist(document).worker()->addShot());
        controller->saveAs(*document, source);
        controller->discard(*document);
    }
    const struct {
        const char* name;
        QString sql;
        ShotlistDocumentError::Kind kind;
        QString reason;
    } cases[] = {
        {"unknown migration", QStringLiteral("INSERT INTO grdb_migrations VALUES ('v98'), ('v99');"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("Its format has changes this version doesn’t know: v98, v99.")},
        {"extra table", QStringLiteral("CREATE TABLE shotNote (id INTEGER PRIMARY KEY, note TEXT);"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("It holds parts this version doesn’t know: shotNote.")},
        {"extra view", QStringLiteral("CREATE VIEW shotNames AS SELECT name FROM shotlist;"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("It holds parts this version doesn’t know: shotNames.")},
        {"extra column", QStringLiteral("ALTER TABLE shotlist ADD COLUMN rating INTEGER;"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("It holds parts this version doesn’t know: shotlist.rating.")},
        {"extra table and column",
         QStringLiteral("CREATE TABLE shotNote (id INTEGER PRIMARY KEY, note TEXT); "
                        "ALTER TABLE outputFile ADD COLUMN checksum TEXT;"),
         ShotlistDocumentError::Kind::newerVersion,
         QStringLiteral("It holds parts this version doesn’t know: outputFile.checksum, shotNote.")},
        {"missing tables", QStringLiteral("DROP TABLE outputFile; DROP TABLE matchingPattern;"),
         ShotlistDocumentError::Kind::incomplete,
         QStringLiteral("Parts of the shotlist are missing: matchingPattern, outputFile.")},
        {"missing view", QStringLiteral("DROP VIEW shotlistCounts;"), ShotlistDocumentError::Kind::incomplete,
         QStringLiteral("Parts of the shotlist are missing: shotlistCounts.")},
        {"missing column", QStringLiteral("ALTER TABLE documentSettings DROP COLUMN testFolderName;"),
         ShotlistDocumentError::Kind::incomplete,
         QStringLiteral("Parts of the shotlist are missing: documentSettings.testFolderName.")},
    };
    const QStringList copiesBefore = QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files);
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const QString path = folder.filePath(QString::fromLatin1(example.name) + QStringLiteral(".shotlist"));
        ASSERT_TRUE(QFile::copy(source, path));
        sqliteCli(path, example.sql);
        const QByteArray before = readFile(path);
        try {
            controller->openDocument(path);
            ADD_FAILURE() << "opened";
        } catch (const ShotlistDocumentError& error) {
            EXPECT_EQ(error.kind(), example.kind);
            EXPECT_EQ(error.failureReason(), example.reason);
        }
        EXPECT_TRUE(controller->documents().empty());
        EXPECT_EQ(readFile(path), before);
    }
    // No working copy of a refused file stays behind.
    EXPECT_EQ(QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files), copiesBefore);
}

} // namespace
