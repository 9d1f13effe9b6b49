// What keeps a shotlist from opening is said in words about the file and the disk, never
// in SQLite's codes, and no more of it than an alert can show; what SQLite can read opens.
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
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

namespace {

using namespace DocumentTesting;
using Kind = Tessery::ShotlistDocumentError::Kind;
using Platform::Sql::Database;

QStringList shotNames(Platform::Document* document) {
    return shotlist(document).worker()->dbQueue().read([](Database& db) {
        const auto names = db.fetchValues<QString>(QStringLiteral("SELECT name FROM shotlist ORDER BY id"));
        return QStringList(names.begin(), names.end());
    });
}

// The refusal of opening `path`; fails the test when it opens.
std::optional<Tessery::ShotlistDocumentError> refusalOf(Platform::DocumentController& controller,
                                                        const QString& path) {
    try {
        controller.openDocument(path);
        ADD_FAILURE() << "opened";
    } catch (const Tessery::ShotlistDocumentError& error) {
        return error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "refused otherwise: " << error.what();
    }
    return std::nullopt;
}

// A UTF-16 document, made as the sqlite3 shell makes one, opens with its rows whether
// its pages or its rows are copied, saves, and opens again from what it saved.
TEST(OpenWords, AUtf16DocumentOpensAsItsRowsAndSaves) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = savedWithShots(*controller, folder.filePath(QStringLiteral("Source.shotlist")), 2);
    sqliteCli(source, QStringLiteral("UPDATE shotlist SET name = 'Größe ' || id;"));
    const QString dump = sqliteCli(source, QStringLiteral(".dump"));
    struct Way {
        const char* name;
        const char* encoding;
        const char* change;
    };
    for (const Way& way : {Way{"little-endian", "UTF-16le", ""}, Way{"big-endian", "UTF-16be", ""},
                           Way{"rows", "UTF-16le", "CREATE VIEW mine AS SELECT 1;"}}) {
        SCOPED_TRACE(way.name);
        const QString path = folder.filePath(QString::fromLatin1(way.name) + QStringLiteral(".shotlist"));
        sqliteCli(path, QStringLiteral("PRAGMA encoding = '%1'; %2 %3")
                            .arg(QString::fromLatin1(way.encoding), dump, QString::fromUtf8(way.change)));
        ASSERT_EQ(sqliteCli(path, QStringLiteral("PRAGMA encoding;")), QString::fromLatin1(way.encoding));
        const QByteArray before = readFile(path);
        Platform::Document* document = nullptr;
        try {
            document = controller->openDocument(path);
        } catch (const std::exception& error) {
            FAIL() << "refused: " << error.what();
        }
        const QStringList names = shotNames(document);
        ASSERT_EQ(names.size(), 2);
        EXPECT_TRUE(names.front().startsWith(QStringLiteral("Größe "))) << names.front().toStdString();
        EXPECT_EQ(readFile(path), before);
        finish(shotlist(document).worker()->shotlist().addShot());
        const QString saved =
            folder.filePath(QString::fromLatin1(way.name) + QStringLiteral(" saved.shotlist"));
        controller->saveAs(*document, saved);
        controller->discard(*document);
        Platform::Document* again = controller->openDocument(saved);
        EXPECT_EQ(shotNames(again).mid(0, 2), names);
        EXPECT_EQ(shotNames(again).size(), 3);
        controller->discard(*again);
    }
}

// A full disk under the working copies, met as the pages or the rows are copied, is
// named as that disk and as the open that failed.
TEST(OpenWords, AFullDiskAtOpenNamesTheDiskOfTheWorkingCopies) {
    QTemporaryDir folder;
    SharedController controller;
    const QString pages = savedWithShots(*controller, folder.filePath(QStringLiteral("Pages.shotlist")), 2);
    const QString rows = folder.filePath(QStringLiteral("Rows.shotlist"));
    ASSERT_TRUE(QFile::copy(pages, rows));
    sqliteCli(rows, QStringLiteral("CREATE VIEW mine AS SELECT 1;"));
    Testing::FaultInjectingVfs disk;
    disk.onlyFilesStartingWith(Tessery::WorkingCopy::folder());
    controller.useEnvironment({.vfs = QString::fromUtf8(Testing::FaultInjectingVfs::name)});
    disk.fail(Testing::FaultInjectingVfs::Operation::write, SQLITE_FULL,
              Testing::FaultInjectingVfs::untilHealed);
    for (const QString& path : {pages, rows}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = readFile(path);
        const auto refusal = refusalOf(*controller, path);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->kind(), Kind::workingCopyDisk);
        EXPECT_EQ(refusal->description(),
                  QStringLiteral("Tessery couldn’t make the copy of the shotlist it works on."));
        EXPECT_EQ(
            refusal->failureReason(),
            QStringLiteral("The disk that holds the folder “%1”, where Tessery keeps the copy of each open "
                           "document it works on, is full.")
                .arg(Tessery::WorkingCopy::folder()));
        EXPECT_EQ(refusal->recoverySuggestion(),
                  QStringLiteral("Make space on that disk, then open the document again."));
        EXPECT_EQ(readFile(path), before);
    }
    EXPECT_GT(disk.fired(Testing::FaultInjectingVfs::Operation::write), 0);
    disk.heal();
}

// Another program's thousands of views and its very long names: the notice and the
// refusal list the first few, each no longer than a line, and say how many more.
TEST(OpenWords, ListsOfNamesAreAsLongAsAnAlertShows) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = savedWithShots(*controller, folder.filePath(QStringLiteral("Source.shotlist")), 1);

    const QString views = folder.filePath(QStringLiteral("Views.shotlist"));
    ASSERT_TRUE(QFile::copy(source, views));
    // Written into the schema at once: made one by one, each view reads every other.
    sqliteCli(views, QStringLiteral("PRAGMA writable_schema = ON; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                                    "SELECT i + 1 FROM n WHERE i < 19999) INSERT INTO sqlite_master SELECT "
                                    "'view', printf('v%05d', i), printf('v%05d', i), 0, printf('CREATE VIEW "
                                    "v%05d AS SELECT %d', i, i) FROM n; PRAGMA writable_schema = OFF;"));
    Platform::Document* document = controller->openDocument(views);
    const auto notices = document->takeOpenNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(
        notices[0].detail,
        QStringLiteral("Tessery works without them and leaves them out when it saves: view v00000, view "
                       "v00001, view v00002, view v00003, view v00004, view v00005, view v00006, view "
                       "v00007, view v00008, view v00009, and 19,990 more."));
    controller->discard(*document);

    const QString named = folder.filePath(QStringLiteral("Named.shotlist"));
    ASSERT_TRUE(QFile::copy(source, named));
    sqliteCli(named,
              QStringLiteral("INSERT INTO grdb_migrations VALUES ('v99' || printf('%.*c', 200000, 'x'));"));
    const QByteArray before = readFile(named);
    const auto refusal = refusalOf(*controller, named);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind(), Kind::newerVersion);
    EXPECT_EQ(
        refusal->failureReason(),
        QStringLiteral("Its format has changes this version doesn’t know: v99%1….").arg(QString(56, u'x')));
    EXPECT_EQ(readFile(named), before);
}

// A document another program left in write-ahead-log mode, its log beside it and no
// shared-memory file, on a disk nothing can be written to (even by root): SQLite cannot
// read the log without making that file, and the refusal says so and what to do.
TEST(OpenWords, ALogThatNeedsAFileBesideItOnAReadOnlyDiskIsExplained) {
    QTemporaryDir folder;
    SharedController controller;
    const QString source = savedWithShots(*controller, folder.filePath(QStringLiteral("Source.shotlist")), 2);
    const QString disk = folder.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=4m") == 0;
    if (!mounted) {
        GTEST_SKIP() << "no private tmpfs could be mounted";
    }
    const QString path = disk + QStringLiteral("/Shoot.shotlist");
    ASSERT_TRUE(QFile::copy(source, path));
    {
        LogWriter writer(path);
        writer.kill();
    }
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    QFile::remove(path + QStringLiteral("-shm"));
    ASSERT_EQ(::mount(nullptr, QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
              0);
    const QByteArray before = readFile(path);
    const auto refusal = refusalOf(*controller, path);
    const QByteArray after = readFile(path);
    ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind(), Kind::unreadableWhereItIs);
    EXPECT_EQ(refusal->description(), QStringLiteral("The shotlist can’t be read where it is."));
    EXPECT_EQ(
        refusal->failureReason(),
        QStringLiteral("“Shoot.shotlist” has changes another program left in “Shoot.shotlist-wal” beside "
                       "it, and reading them needs a file beside it (“Shoot.shotlist-shm”) that Tessery "
                       "can’t make in that folder."));
    EXPECT_TRUE(refusal->recoverySuggestion().startsWith(QStringLiteral(
        "Copy “Shoot.shotlist” together with “Shoot.shotlist-wal” into a folder you can write")));
    EXPECT_EQ(after, before);
}

} // namespace
