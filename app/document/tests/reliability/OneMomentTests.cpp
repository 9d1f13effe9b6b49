// A document another program writes while it is opened: each open reads one moment of
// the file, whether SQLite's locks reach the read or not, and waits for a moment between
// the other program's commits as long as a user would.
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/FaultInjectingVfs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace DocumentTesting;
using Kind = Tessery::ShotlistDocumentError::Kind;

// The folder `writable` seen again at `readOnly`, in a mount namespace of this process's
// own: one disk, written through one mount and read through the other. A read-only bind
// mount, or a FUSE mount (bindfs) whose locks stay with it.
class ReadOnlyView {
public:
    enum class Kind { bindMount, fuse };

    ReadOnlyView(const QString& writable, QString readOnly, Kind kind = Kind::bindMount)
        : m_readOnly(std::move(readOnly)) {
        const QByteArray target = QFile::encodeName(m_readOnly);
        m_mounted = QDir().mkpath(m_readOnly) && ::unshare(CLONE_NEWNS) == 0 &&
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (kind == Kind::fuse) {
            m_mounted = m_mounted && QProcess::execute(QStringLiteral("bindfs"),
                                                       {QStringLiteral("-r"), writable, m_readOnly}) == 0;
            return;
        }
        m_mounted =
            m_mounted &&
            ::mount(QFile::encodeName(writable).constData(), target.constData(), nullptr, MS_BIND, nullptr) ==
                0 &&
            ::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyView() { ::umount2(QFile::encodeName(m_readOnly).constData(), MNT_DETACH); }
    ReadOnlyView(const ReadOnlyView&) = delete;
    ReadOnlyView& operator=(const ReadOnlyView&) = delete;

    bool mounted() const { return m_mounted; }

private:
    QString m_readOnly;
    bool m_mounted = false;
};

// SQLite's file change counter, which each commit in rollback-journal mode raises.
QByteArray changeCounter(const QString& path) {
    return readFile(path).mid(24, 4);
}

const QString integrityCheck = QStringLiteral("PRAGMA integrity_check");

// The rows of one moment all hold the same size less their number, whatever change of
// `change` made them.
const QString moments = QStringLiteral("SELECT count(*) || ' files of ' || group_concat(DISTINCT fileSize - "
                                       "CAST(substr(path, 5, 5) AS INTEGER)) "
                                       "FROM captureFile WHERE path LIKE 'A/A_%'");
// Adds one to every file's size and turns the case of every path's extension: every page
// of the table and of its path's index changes.
const QString change = QStringLiteral("UPDATE captureFile SET fileSize = fileSize + 1, path = CASE WHEN path "
                                      "LIKE '%.CR3' THEN replace(path, '.CR3', '.cr3') ELSE replace(path, "
                                      "'.cr3', '.CR3') END;");
constexpr int files = 20000;

struct UnlockedReadCase {
    const char* name;
    ReadOnlyView::Kind view;
    // The document's journal mode.
    const char* journalMode;
    // Whether the other program changes the file during every read, or during the first.
    bool changesEveryRead;
    // Whether the disk beneath SQLite stands as its default file system, where the pages
    // are copied in runs rather than one by one.
    Testing::FaultInjectingVfs::Standing standing = Testing::FaultInjectingVfs::Standing::named;
};

void PrintTo(const UnlockedReadCase& example, std::ostream* out) {
    *out << example.name;
}

class UnlockedRead : public testing::TestWithParam<UnlockedReadCase> {};

// A document in WAL mode on a disk mounted read-only here is read without SQLite's locks,
// and a document through a FUSE mount is read with locks that stay with that mount (its
// pages copied in runs where SQLite's default file system reads it, else one by one);
// another program writes the same disk through a writable mount of it, and commits a
// change that rewrites every page of the files' table in the middle of the read (no lock
// of the read holds it off; in WAL mode its close moves the change into the file). What
// the read found is no moment of the file: it is read again, and opens as the moment
// after the change, every row and index of one moment. A program that changes the file
// during every read has it refused in words saying so, with no working copy left.
TEST_P(UnlockedRead, AFileWrittenWhileItIsReadWithoutLocksOpensAsOneMomentOrIsRefused) {
    const UnlockedReadCase& example = GetParam();
    Testing::FaultInjectingVfs disk{true, example.standing};
    QTemporaryDir folder;
    SharedController controller;
    controller.useEnvironment({.vfs = QString::fromUtf8(Testing::FaultInjectingVfs::name)});
    const QString writable = folder.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(writable));
    const QString written = savedWithShots(*controller, writable + QStringLiteral("/Shoot.shotlist"), 2);
    sqliteCli(written,
              QStringLiteral("PRAGMA journal_mode = %2; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                             "i + 1 FROM n WHERE i < %1) INSERT INTO captureFile (path, fileSize, "
                             "shotlistId) SELECT printf('A/A_%05d.CR3', i), i, (SELECT min(id) FROM "
                             "shotlist) FROM n;")
                  .arg(files)
                  .arg(QLatin1String(example.journalMode)));
    ASSERT_FALSE(QFile::exists(written + QStringLiteral("-wal")));
    const ReadOnlyView view(writable, folder.filePath(QStringLiteral("read-only")), example.view);
    ASSERT_TRUE(view.mounted()) << "no read-only mount could be made";
    const QString path =
        QFileInfo(folder.filePath(QStringLiteral("read-only/Shoot.shotlist"))).canonicalFilePath();
    ASSERT_FALSE(path.isEmpty());

    // Each read begins at the header; the change comes as it first reads past the middle.
    const std::int64_t middle = QFileInfo(path).size() / 2;
    int changes = 0;
    bool changedInThisRead = false;
    disk.beforeEachRead(path, [&](std::int64_t offset) {
        if (offset == 0) {
            changedInThisRead = false;
        } else if (offset >= middle && !changedInThisRead && (example.changesEveryRead || changes == 0)) {
            changedInThisRead = true;
            sqliteCli(written, change);
            ++changes;
        }
    });
    const QStringList copiesBefore = QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files);

    if (example.changesEveryRead) {
        try {
            controller->openDocument(path);
            ADD_FAILURE() << "opened";
        } catch (const Tessery::ShotlistDocumentError& error) {
            EXPECT_EQ(error.kind(), Kind::lockedByAnotherProgram);
            EXPECT_EQ(error.description(), QStringLiteral("Another program is writing to the shotlist."));
            EXPECT_EQ(error.failureReason(),
                      QStringLiteral("Another program is writing “Shoot.shotlist”: it changed each time "
                                     "Tessery read it."));
        } catch (const std::exception& error) {
            ADD_FAILURE() << "refused otherwise: " << error.what();
        }
        EXPECT_GT(changes, 1);
        EXPECT_EQ(QDir(Tessery::WorkingCopy::folder()).entryList(QDir::Files), copiesBefore);
        disk.beforeEachRead(path, {});
        return;
    }
    Platform::Document* document = nullptr;
    try {
        document = controller->openDocument(path);
    } catch (const std::exception& error) {
        FAIL() << "refused: " << error.what();
    }
    disk.beforeEachRead(path, {});
    EXPECT_EQ(changes, 1);
    shotlist(document).worker()->dbQueue().read([&](Platform::Sql::Database& db) {
        EXPECT_EQ(db.fetchValue<QString>(integrityCheck), QStringLiteral("ok"));
        EXPECT_EQ(db.fetchValue<QString>(moments), QStringLiteral("%1 files of 1").arg(files));
        // Every index holds the rows of that moment: each path found through it.
        EXPECT_EQ(db.fetchValue<std::int64_t>(QStringLiteral(
                      "SELECT count(*) FROM captureFile AS file WHERE EXISTS (SELECT 1 FROM captureFile "
                      "INDEXED BY sqlite_autoindex_captureFile_1 WHERE path = file.path)")),
                  std::int64_t{files});
    });
    controller->discard(*document);
}

const UnlockedReadCase unlockedReads[] = {
    {"read_only_mount_changed_during_the_first_read", ReadOnlyView::Kind::bindMount, "WAL", false},
    {"read_only_mount_changed_during_every_read", ReadOnlyView::Kind::bindMount, "WAL", true},
    {"fuse_mount_changed_during_the_first_read", ReadOnlyView::Kind::fuse, "DELETE", false},
    {"fuse_mount_changed_during_every_read", ReadOnlyView::Kind::fuse, "DELETE", true},
    {"fuse_mount_copied_in_runs_changed_during_the_first_read", ReadOnlyView::Kind::fuse, "DELETE", false,
     Testing::FaultInjectingVfs::Standing::theDefault},
    {"fuse_mount_copied_in_runs_changed_during_every_read", ReadOnlyView::Kind::fuse, "DELETE", true,
     Testing::FaultInjectingVfs::Standing::theDefault},
};
INSTANTIATE_TEST_SUITE_P(OneMomentReliability, UnlockedRead, testing::ValuesIn(unlockedReads),
                         [](const testing::TestParamInfo<UnlockedReadCase>& info) {
                             return info.param.name;
                         });

// A file nobody changes whose index disagrees with its rows, read without locks: the
// first read takes the disagreement for a torn read and reads again; the second, of the
// same marks, finds the same, which is the file's own, and the index is made from the
// rows as a locked read makes it.
TEST(OneMomentReliability, AnIndexUnlikeItsRowsInAFileNobodyChangesIsMadeFromTheRowsOnceReadTwice) {
    QTemporaryDir folder;
    SharedController controller;
    const QString writable = folder.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(writable));
    const QString written = savedWithShots(*controller, writable + QStringLiteral("/Shoot.shotlist"), 2);
    // The files are assigned while their index takes no entry, then its declaration is
    // put back byte for byte.
    sqliteCli(
        written,
        QStringLiteral(
            "PRAGMA journal_mode = WAL; INSERT INTO captureFile (path, fileSize) VALUES ('A/A_0001.CR3', 1), "
            "('A/A_0002.CR3', 2), ('A/A_0003.CR3', 3); PRAGMA writable_schema = ON; UPDATE sqlite_master "
            "SET sql = replace(sql, '(shotlistId)', '(shotlistId) WHERE 0') WHERE name = "
            "'index_captureFile_on_shotlistId'; PRAGMA schema_version = 1000; UPDATE captureFile SET "
            "shotlistId = (SELECT min(id) FROM shotlist); UPDATE sqlite_master SET sql = replace(sql, "
            "'(shotlistId) WHERE 0', '(shotlistId)') WHERE name = 'index_captureFile_on_shotlistId'; PRAGMA "
            "schema_version = 1001; PRAGMA writable_schema = OFF;"));
    ASSERT_FALSE(QFile::exists(written + QStringLiteral("-wal")));
    const ReadOnlyView view(writable, folder.filePath(QStringLiteral("read-only")));
    ASSERT_TRUE(view.mounted()) << "no read-only mount could be made";

    const Platform::LogCapture log(QStringLiteral("Tessery"));
    Platform::Document* document = nullptr;
    try {
        document = controller->openDocument(folder.filePath(QStringLiteral("read-only/Shoot.shotlist")));
    } catch (const std::exception& error) {
        FAIL() << "refused: " << error.what();
    }
    EXPECT_EQ(shotlist(document).worker()->dbQueue().read([](Platform::Sql::Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral(
            "SELECT count(*) FROM captureFile INDEXED BY index_captureFile_on_shotlistId WHERE "
            "shotlistId = (SELECT min(id) FROM shotlist)"));
    }),
              std::int64_t{3});
    const QStringList unlike = log.messages().filter(QStringLiteral("holds an index unlike its rows"));
    ASSERT_EQ(unlike.size(), 1) << unlike.join(u'\n').toStdString();
    EXPECT_TRUE(unlike.front().endsWith(QStringLiteral("(read 1)")));
    controller->discard(*document);
}

// Another program that commits one change after another to a rollback-journal document,
// each in an exclusive transaction that keeps readers out until it commits: the file is
// free only for instants between its commits. The open waits for one, and opens the
// file as it was then, while that program goes on committing; the same through a
// read-only mount of the disk it writes.
TEST(OneMomentReliability, ADocumentAnotherProgramKeepsCommittingToOpensBetweenItsCommits) {
    for (const bool throughReadOnlyMount : {false, true}) {
        SCOPED_TRACE(throughReadOnlyMount ? "through a read-only mount" : "in its folder");
        QTemporaryDir folder;
        SharedController controller;
        const QString writable = folder.filePath(QStringLiteral("disk"));
        ASSERT_TRUE(QDir().mkpath(writable));
        const QString written = savedWithShots(*controller, writable + QStringLiteral("/Shoot.shotlist"), 2);
        std::optional<ReadOnlyView> view;
        QString path = written;
        if (throughReadOnlyMount) {
            view.emplace(writable, folder.filePath(QStringLiteral("read-only")));
            ASSERT_TRUE(view->mounted()) << "no read-only bind mount could be made";
            path = folder.filePath(QStringLiteral("read-only/Shoot.shotlist"));
        }

        // The other program: one change after another, each holding the file a while.
        QProcess writer;
        writer.setChildProcessModifier([] { ::setpgid(0, 0); });
        writer.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("yes 'BEGIN EXCLUSIVE; UPDATE shotlist SET nickname = NULL; WITH RECURSIVE "
                            "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) SELECT "
                            "count(*) FROM n; COMMIT;' | sqlite3 -batch \"$0\" > /dev/null 2>&1"),
             written});
        ASSERT_TRUE(writer.waitForStarted());
        const auto stopWriter = [&] {
            ::kill(-pid_t(writer.processId()), SIGKILL);
            writer.waitForFinished();
        };
        const auto committed = [&](const QByteArray& since) {
            const QDeadlineTimer deadline(60000);
            while (changeCounter(written) == since && !deadline.hasExpired()) {
                QThread::yieldCurrentThread();
            }
            return changeCounter(written) != since;
        };
        ASSERT_TRUE(committed(changeCounter(written))) << "the other program never committed";

        Platform::Document* document = nullptr;
        try {
            document = controller->openDocument(path);
        } catch (const std::exception& error) {
            stopWriter();
            FAIL() << "refused: " << error.what();
        }
        EXPECT_EQ(shotlist(document).worker()->dbQueue().read([](Platform::Sql::Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist"));
        }),
                  std::int64_t{2});
        // It went on committing all along.
        EXPECT_TRUE(committed(changeCounter(written)));
        EXPECT_EQ(writer.state(), QProcess::Running);
        stopWriter();
        controller->discard(*document);
    }
}

// A program that has begun to open the document in WAL mode (it holds the lock every
// connection takes first, and has yet to open the log and the shared-memory file) keeps
// what the open made beside the file: it may be about to use them.
TEST(OneMomentReliability, WhatTheOpenMadeBesideTheFileStaysWhileAnotherProgramBeginsToUseIt) {
    QTemporaryDir folder;
    SharedController controller;
    const QString path = savedWithShots(*controller, folder.filePath(QStringLiteral("Shoot.shotlist")), 2);
    EXPECT_EQ(sqliteCli(path, QStringLiteral("PRAGMA journal_mode = WAL;")), QStringLiteral("wal"));
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-shm")));

    QProcess other;
    other.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import fcntl, os, sys\n"
                                "fd = os.open(sys.argv[1], os.O_RDONLY)\n"
                                "fcntl.lockf(fd, fcntl.LOCK_SH, 510, 0x40000002, os.SEEK_SET)\n"
                                "print('ready', flush=True)\n"
                                "sys.stdin.read()\n"),
                 path});
    ASSERT_TRUE(other.waitForStarted());
    QByteArray said;
    while (!said.contains("ready") && other.waitForReadyRead(30000)) {
        said += other.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("ready")) << other.readAllStandardError().toStdString();

    Platform::Document* document = controller->openDocument(path);
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-shm")));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
    controller->discard(*document);
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(30000));

    // With nobody beside it, an open leaves nothing there.
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-wal"));
    document = controller->openDocument(path);
    controller->discard(*document);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

} // namespace
