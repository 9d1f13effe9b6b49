// A shotlist another SQLite program has open, or left, in write-ahead-log mode: part of
// what it holds is in the log beside the file, which a copy of the file alone loses.
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/FaultInjectingVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

namespace {

using namespace DocumentTesting;

std::int64_t shotsIn(Platform::Document* document) {
    return shotlist(document).worker()->dbQueue().read([](Platform::Sql::Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist")).value_or(-1);
    });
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

        finish(shotlist(document).worker()->shotlist().addShot());
        ASSERT_TRUE(controller->save(*document));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
        EXPECT_EQ(sqliteCli(path, QStringLiteral("SELECT count(*) FROM shotlist;")), QStringLiteral("6"));
        controller->discard(*document);
    }
}

// Another program writes the document while it is opened again and again: it opens it
// in WAL mode, commits one change to every file's path and closes (its close moves the
// log into the file and removes it), over and over. Each open reads one moment of the
// file, under SQLite's locks: every copy's indexes hold exactly its rows, and so does
// every file saved from it.
TEST(WriteAheadLogReliability, ADocumentAnotherProgramKeepsWritingOpensAsOneMomentOfIt) {
    QTemporaryDir folder;
    SharedController controller;
    const QString path = savedWithShots(*controller, folder.filePath(QStringLiteral("Shoot.shotlist")), 2);
    constexpr int files = 10000;
    sqliteCli(path,
              QStringLiteral("PRAGMA journal_mode = WAL; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                             "i + 1 FROM n WHERE i < %1) INSERT INTO captureFile (path, fileSize, "
                             "shotlistId) SELECT printf('A/A_%05d.CR3', i), i, (SELECT min(id) FROM "
                             "shotlist) FROM n;")
                  .arg(files));
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));

    // Each change adds one to every file's size and turns the case of every path's
    // extension: the rows of one moment all hold the same size less their number. Between
    // changes the writer has the file closed a while, with no log beside it. Like any
    // program sharing a file, it waits out a lock another connection holds a moment.
    constexpr int changes = 30;
    QByteArray script;
    for (int change = 0; change < changes; ++change) {
        script +=
            ".open \"" + QFile::encodeName(path) +
            "\"\n.timeout 10000\nPRAGMA synchronous = OFF;\nUPDATE captureFile SET fileSize = fileSize + 1, "
            "path = CASE "
            "WHEN path LIKE '%.CR3' THEN replace(path, '.CR3', '.cr3') ELSE replace(path, '.cr3', "
            "'.CR3') END;\n.open :memory:\nWITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < 100000) SELECT count(*) FROM n;\n";
    }
    script += "SELECT 'done';\n";
    QProcess writer;
    writer.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch")});
    ASSERT_TRUE(writer.waitForStarted());
    writer.write(script);
    writer.closeWriteChannel();

    const auto integrity = [](Platform::Sql::Database& db) {
        return db.fetchValue<QString>(QStringLiteral("PRAGMA integrity_check")).value_or(QString());
    };
    int opened = 0;
    for (; opened < 40 && (opened < 3 || writer.state() != QProcess::NotRunning); ++opened) {
        SCOPED_TRACE(opened);
        Platform::Document* document = nullptr;
        try {
            document = controller->openDocument(path);
        } catch (const std::exception& error) {
            FAIL() << "refused: " << error.what();
        }
        Platform::Sql::DatabaseQueue& copy = shotlist(document).worker()->dbQueue();
        EXPECT_EQ(copy.read(integrity), QStringLiteral("ok"));
        EXPECT_EQ(copy.read([](Platform::Sql::Database& db) {
            return db.fetchValue<QString>(QStringLiteral(
                "SELECT count(*) || ' files of ' || count(DISTINCT fileSize - CAST(substr(path, 5, 5) AS "
                "INTEGER)) || ' moments' FROM captureFile WHERE path LIKE 'A/A_%'"));
        }),
                  QStringLiteral("%1 files of 1 moments").arg(files));
        const QString saved = folder.filePath(QStringLiteral("Saved %1.shotlist").arg(opened));
        controller->saveAs(*document, saved);
        EXPECT_EQ(sqliteCli(saved, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        controller->discard(*document);
    }
    ASSERT_TRUE(writer.state() == QProcess::NotRunning || writer.waitForFinished(120000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_TRUE(writer.readAllStandardOutput().contains("done"));
    EXPECT_EQ(sqliteCli(path, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// Another program commits a change to the document and closes it while the document is
// being read (its close moves the log into the file unless a reader holds the file).
// The document opens with one moment of the file, the one before that change, and saves
// that; the change stays in the file, for the next open.
TEST(WriteAheadLogReliability, AChangeCommittedWhileTheDocumentIsReadWaitsForTheRead) {
    Testing::FaultInjectingVfs disk;
    QTemporaryDir folder;
    SharedController controller;
    controller.useEnvironment({.vfs = QString::fromUtf8(Testing::FaultInjectingVfs::name)});
    const QString path = savedWithShots(*controller, folder.filePath(QStringLiteral("Shoot.shotlist")), 2);
    constexpr int files = 20000;
    sqliteCli(path,
              QStringLiteral("PRAGMA journal_mode = WAL; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                             "i + 1 FROM n WHERE i < %1) INSERT INTO captureFile (path, fileSize, "
                             "shotlistId) SELECT printf('A/A_%05d.CR3', i), i, (SELECT min(id) FROM "
                             "shotlist) FROM n;")
                  .arg(files));
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    // Adds one to every file's size and turns the case of every path's extension: the
    // rows of one moment all hold the same size less their number.
    const QString change = QStringLiteral("UPDATE captureFile SET fileSize = fileSize + 1, path = CASE WHEN "
                                          "path LIKE '%.CR3' THEN replace(path, "
                                          "'.CR3', '.cr3') ELSE replace(path, '.cr3', '.CR3') END;");
    const auto moments = [](Platform::Sql::Database& db) {
        return db.fetchValue<QString>(QStringLiteral(
            "SELECT count(*) || ' files of ' || group_concat(DISTINCT fileSize - CAST(substr(path, 5, 5) AS "
            "INTEGER)) FROM captureFile WHERE path LIKE 'A/A_%'"));
    };
    const auto integrity = [](Platform::Sql::Database& db) {
        return db.fetchValue<QString>(QStringLiteral("PRAGMA integrity_check")).value_or(QString());
    };
    bool changed = false;
    disk.beforeReadingPast(QFileInfo(path).canonicalFilePath(), QFileInfo(path).size() / 2, [&] {
        sqliteCli(path, change);
        changed = true;
    });

    Platform::Document* document = nullptr;
    try {
        document = controller->openDocument(path);
    } catch (const std::exception& error) {
        FAIL() << "refused: " << error.what();
    }
    ASSERT_TRUE(changed);
    Platform::Sql::DatabaseQueue& copy = shotlist(document).worker()->dbQueue();
    EXPECT_EQ(copy.read(integrity), QStringLiteral("ok"));
    EXPECT_EQ(copy.read(moments), QStringLiteral("%1 files of 0").arg(files));
    const QString saved = folder.filePath(QStringLiteral("Saved.shotlist"));
    controller->saveAs(*document, saved);
    EXPECT_EQ(sqliteCli(saved, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    controller->discard(*document);

    document = controller->openDocument(path);
    shotlist(document).worker()->dbQueue().read([&](Platform::Sql::Database& db) {
        EXPECT_EQ(integrity(db), QStringLiteral("ok"));
        EXPECT_EQ(moments(db), QStringLiteral("%1 files of 1").arg(files));
    });
    controller->discard(*document);
}

// A program that stopped in the middle of a write: the file as it left it, and the
// journal that undoes the unfinished change, beside it as "<path>-journal".
void leaveHotJournal(const QString& from, const QString& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(from).constData(), &db), SQLITE_OK);
    // A cache of one page writes the change into the file before it commits.
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "PRAGMA cache_size = 1; BEGIN; UPDATE shotlist SET name = name || ' changed'; "
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                  "INSERT INTO sidebarGroupState (groupPath, state) SELECT hex(randomblob(300)), 0 FROM n;",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(QFile::exists(from + QStringLiteral("-journal")));
    ASSERT_TRUE(QFile::copy(from, path));
    ASSERT_TRUE(QFile::copy(from + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
    sqlite3_close(db);
}

// The file as SQLite reads it opens from any folder, and nothing is left beside it: a
// document in WAL mode that no program has open, in a folder or on a disk the user
// cannot write as well. What SQLite cannot read is told in words the user can act on,
// with the file as it was and no working copy left.
TEST(WriteAheadLogReliability, TheFileOpensAsSqliteReadsItFromAnyFolderLeavingNothingBesideIt) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = savedWithShots(*controller, folder.filePath(QStringLiteral("Source.shotlist")), 2);
    const QString inLogMode = folder.filePath(QStringLiteral("Log mode.shotlist"));
    ASSERT_TRUE(QFile::copy(source, inLogMode));
    EXPECT_EQ(sqliteCli(inLogMode, QStringLiteral("PRAGMA journal_mode = WAL;")), QStringLiteral("wal"));
    ASSERT_FALSE(QFile::exists(inLogMode + QStringLiteral("-wal")));

    // A disk that cannot be written, in a mount namespace of this process's own.
    const QString disk = folder.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=4m") == 0;
    ASSERT_TRUE(mounted) << "no private tmpfs could be mounted";
    const QString readOnly = disk + QStringLiteral("/Shoot.shotlist");
    ASSERT_TRUE(QFile::copy(inLogMode, readOnly));
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
              0);

    for (const QString& path : {inLogMode, readOnly}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = readFile(path);
        Platform::Document* document = nullptr;
        try {
            document = controller->openDocument(path);
        } catch (const std::exception& error) {
            FAIL() << "refused: " << error.what();
        }
        EXPECT_EQ(shotsIn(document), 2);
        controller->discard(*document);
        EXPECT_EQ(readFile(path), before);
        for (const char* companion : {"-wal", "-shm", "-journal"}) {
            EXPECT_FALSE(QFile::exists(path + QLatin1String(companion))) << companion;
        }
    }
    ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);

    const QString halfSaved = folder.filePath(QStringLiteral("Half saved.shotlist"));
    leaveHotJournal(savedWithShots(*controller, folder.filePath(QStringLiteral("Writing.shotlist")), 2),
                    halfSaved);
    const QString locked = folder.filePath(QStringLiteral("Locked.shotlist"));
    ASSERT_TRUE(QFile::copy(source, locked));
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), locked});
    ASSERT_TRUE(other.waitForStarted());
    other.write("BEGIN EXCLUSIVE; SELECT 'ready';\n");
    QByteArray said;
    while (!said.contains("ready") && other.waitForReadyRead(30000)) {
        said += other.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("ready"));

    using Kind = Tessery::ShotlistDocumentError::Kind;
    const struct {
        QString path;
        Kind kind;
        QString reason;
    } refusals[] = {
        {halfSaved, Kind::unfinishedChange,
         QStringLiteral(
             "A program stopped while it was saving the file and left its unfinished change in “Half "
             "saved.shotlist-journal” beside it.")},
        {locked, Kind::lockedByAnotherProgram,
         QStringLiteral("Another program holds “Locked.shotlist” locked.")},
    };
    const QStringList copiesBefore = QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files);
    for (const auto& example : refusals) {
        SCOPED_TRACE(example.path.toStdString());
        const QByteArray before = readFile(example.path);
        try {
            controller->openDocument(example.path);
            ADD_FAILURE() << "opened";
        } catch (const Tessery::ShotlistDocumentError& error) {
            EXPECT_EQ(error.kind(), example.kind);
            EXPECT_EQ(error.failureReason(), example.reason);
            EXPECT_FALSE(error.recoverySuggestion().isEmpty());
        }
        EXPECT_EQ(readFile(example.path), before);
    }
    EXPECT_TRUE(QFile::exists(halfSaved + QStringLiteral("-journal")));
    EXPECT_EQ(QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files), copiesBefore);
    other.kill();
    other.waitForFinished();
}

} // namespace
