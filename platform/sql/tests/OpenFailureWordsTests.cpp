// A database file SQLite cannot open is told as the file system says why, with what to
// do: never SQLite's "unable to open database file", which stays in the description
// for the log.
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ErrorWords.h"
#include "platform/testing/BindingPermissions.h"
#include "platform/testing/LoopDrive.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using Platform::Sql::DatabaseError;
using Platform::Sql::DatabaseQueue;

// What opening the database at `path` and reading its table `t` fails with; none when it
// reads.
std::optional<DatabaseError> refusalOfReading(const QString& path) {
    try {
        DatabaseQueue queue(path);
        queue.read([](Platform::Sql::Database& db) { db.execute(QStringLiteral("SELECT count(*) FROM t")); });
    } catch (const DatabaseError& error) {
        return error;
    }
    return std::nullopt;
}

// A database in write-ahead-log mode, closed: nothing beside it, and SQLite makes its
// log and shared memory beside it as it opens it.
void makeLoggedDatabase(const QString& path) {
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {path, QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);")});
    ASSERT_TRUE(sqlite.waitForFinished());
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

struct UnopenableFile {
    const char* name;
    // Makes what stands at `path`, in `folder`; false when this machine cannot.
    bool (*make)(const QString& folder, const QString& path);
    // The reason told, given the path.
    QString (*reason)(const QString& path);
    // How what to do starts.
    const char* suggestion;
};

void PrintTo(const UnopenableFile& file, std::ostream* out) {
    *out << file.name;
}

// The folder seen read-only through a bind mount of this process's own namespace.
bool mountReadOnly(const QString& folder) {
    const QByteArray target = QFile::encodeName(folder);
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(target.constData(), target.constData(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// The folder on a disk of its own that takes no further file.
bool fillTheDisk(const QString& folder) {
    const QByteArray target = QFile::encodeName(folder);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", target.constData(), "tmpfs", 0, "size=1m,nr_inodes=4") != 0) {
        return false;
    }
    for (int made = 0;; ++made) {
        QFile filler(folder + QStringLiteral("/filler-%1").arg(made));
        if (!filler.open(QIODevice::WriteOnly)) {
            return made > 0;
        }
    }
}

dev_t deviceOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : 0;
}

// Mounts `real` again at `mountPoint` through a FUSE file system (bindfs) run by
// `bindfs`, in this process's mount namespace; false when it could not. When its program
// ends, as a disk's cable is pulled, the mount stays, and every look into it finds it no
// longer connected.
bool mountFuse(QProcess& bindfs, const QString& real, const QString& mountPoint,
               const QStringList& options = {}) {
    if (!QDir().mkpath(real) || !QDir().mkpath(mountPoint)) {
        return false;
    }
    const dev_t before = deviceOf(mountPoint);
    bindfs.start(QStringLiteral("bindfs"),
                 QStringList{QStringLiteral("-f")} + options + QStringList{real, mountPoint});
    return bindfs.waitForStarted() && Testing::waitUntil([&] {
               return bindfs.state() == QProcess::NotRunning || deviceOf(mountPoint) != before;
           }) &&
           bindfs.state() == QProcess::Running;
}

void endProgram(QProcess& program) {
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
}

// The folder on a network share or a FUSE disk whose connection is gone; its mount stays
// until the test unmounts the folder.
bool disconnect(const QString& folder) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return false;
    }
    QProcess share;
    // Nothing it told is kept: each look asks it anew, as it does once what was kept expires.
    if (!mountFuse(share, folder + QStringLiteral(".real"), folder,
                   {QStringLiteral("-o"), QStringLiteral("attr_timeout=0,entry_timeout=0")})) {
        endProgram(share);
        return false;
    }
    endProgram(share);
    struct stat status {};
    return ::stat(QFile::encodeName(folder).constData(), &status) != 0 && errno == ENOTCONN;
}

class OpenFailureWords : public ::testing::TestWithParam<UnopenableFile> {};

TEST_P(OpenFailureWords, theReasonIsTheFileSystemsWithWhatToDo) {
    const Testing::BindingPermissions permissions;
    if (!permissions.active()) {
        GTEST_SKIP() << "permissions cannot bind here";
    }
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Presets"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Presets.db");
    if (!GetParam().make(folder, path)) {
        ::chmod(QFile::encodeName(root.path()).constData(), 0700);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
        GTEST_SKIP() << "cannot be made here";
    }
    const std::optional<DatabaseError> refused = refusalOfReading(path);
    ::chmod(QFile::encodeName(root.path()).constData(), 0700);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    ASSERT_TRUE(refused.has_value()) << "opened";
    EXPECT_EQ(refused->resultCode(), SQLITE_CANTOPEN) << refused->description().toStdString();
    EXPECT_TRUE(refused->description().contains(QStringLiteral("unable to open database file")));
    const Platform::ErrorWords words = Platform::wordsOf(*refused);
    EXPECT_EQ(words.reason.toStdString(), GetParam().reason(path).toStdString());
    EXPECT_TRUE(words.suggestion.startsWith(QString::fromUtf8(GetParam().suggestion)))
        << words.suggestion.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenFailureWords,
    ::testing::Values(
        UnopenableFile{
            "missingFolder",
            [](const QString& folder, const QString&) { return QDir(folder).removeRecursively(); },
            [](const QString& path) {
                return QStringLiteral("The folder “%1” doesn’t exist.").arg(QFileInfo(path).absolutePath());
            },
            "Check that its disk is connected"},
        UnopenableFile{"aFileWhereTheFolderBelongs",
                       [](const QString& folder, const QString&) {
                           QFile file(folder + QStringLiteral(".tmp"));
                           return QDir(folder).removeRecursively() && file.open(QIODevice::WriteOnly) &&
                                  file.rename(folder);
                       },
                       [](const QString& path) {
                           return QStringLiteral("A part of the path “%1” is a file, not a folder.")
                               .arg(QFileInfo(path).absolutePath());
                       },
                       "Move what is in the way elsewhere"},
        // The folder above it is closed to the user.
        UnopenableFile{"aFolderNotOpenToYou",
                       [](const QString& folder, const QString&) {
                           return ::chmod(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(),
                                          0) == 0;
                       },
                       [](const QString& path) {
                           return QStringLiteral("You don’t have permission to reach the folder “%1”.")
                               .arg(QFileInfo(path).absolutePath());
                       },
                       "Make it readable for you"},
        UnopenableFile{
            "aDisconnectedShare", [](const QString& folder, const QString&) { return disconnect(folder); },
            [](const QString& path) {
                return QStringLiteral(
                           "The disk or network share that holds the folder “%1” is no longer connected.")
                    .arg(QFileInfo(path).absolutePath());
            },
            "Reconnect it, then try again."},
        UnopenableFile{"aFolderWhereTheFileBelongs",
                       [](const QString&, const QString& path) { return QDir().mkpath(path); },
                       [](const QString&) { return QStringLiteral("“Presets.db” is a folder, not a file."); },
                       "Move that folder elsewhere"},
        UnopenableFile{"unreadable",
                       [](const QString&, const QString& path) {
                           makeLoggedDatabase(path);
                           return ::chmod(QFile::encodeName(path).constData(), 0) == 0;
                       },
                       [](const QString&) {
                           return QStringLiteral("You don’t have permission to read the file “Presets.db”.");
                       },
                       "Make it readable for you"},
        UnopenableFile{"aNewFileInAFolderNotWritable",
                       [](const QString& folder, const QString&) {
                           return ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
                       },
                       [](const QString& path) {
                           return QStringLiteral(
                                      "You don’t have permission to make the file “Presets.db” in the "
                                      "folder “%1”.")
                               .arg(QFileInfo(path).absolutePath());
                       },
                       "Choose a folder you can write to"},
        UnopenableFile{"aFullDisk", [](const QString& folder, const QString&) { return fillTheDisk(folder); },
                       [](const QString& path) {
                           return QStringLiteral("The disk that holds the folder “%1” is full.")
                               .arg(QFileInfo(path).absolutePath());
                       },
                       "Free some space on the disk"},
        UnopenableFile{"aReadOnlyDisk",
                       [](const QString& folder, const QString& path) {
                           makeLoggedDatabase(path);
                           return mountReadOnly(folder);
                       },
                       [](const QString& path) {
                           return QStringLiteral("The disk that holds the folder “%1” is read-only.")
                               .arg(QFileInfo(path).absolutePath());
                       },
                       "Copy “Presets.db” to a disk you can write to"}),
    [](const ::testing::TestParamInfo<UnopenableFile>& info) { return std::string(info.param.name); });

// A document on a disk that stops answering, as one removed or failing: the look into
// its folder, or at the document in it, finds a disk that can't be read. The disk's image
// is read through a FUSE file system whose program ends, so that every read of the disk
// fails.
struct DocumentOnADisk {
    const char* name;
    // Its folder, in the disk.
    const char* folder;
};

void PrintTo(const DocumentOnADisk& document, std::ostream* out) {
    *out << document.name;
}

class OpenFailureWordsOfADisk : public ::testing::TestWithParam<DocumentOnADisk> {};

TEST_P(OpenFailureWordsOfADisk, aDiskThatCannotBeReadIsToldSoWithWhatToDo) {
    QTemporaryDir root;
    Testing::LoopDrives drives(root.filePath(QStringLiteral("images")));
    if (!drives.available()) {
        GTEST_SKIP() << drives.whyNot().toStdString();
    }
    // Read past any cache, so that no read of the disk is answered once its program ends.
    QProcess images;
    const QByteArray imagesMount = QFile::encodeName(root.filePath(QStringLiteral("images")));
    const auto unmountImages = qScopeGuard([&] {
        endProgram(images);
        ::umount2(imagesMount.constData(), MNT_DETACH);
    });
    if (!mountFuse(images, root.filePath(QStringLiteral("images.real")),
                   root.filePath(QStringLiteral("images")),
                   {QStringLiteral("-o"), QStringLiteral("direct_io")})) {
        GTEST_SKIP() << "no FUSE file system could be mounted";
    }
    const QString disk = root.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(drives.make(QStringLiteral("disk.img")));
    ASSERT_TRUE(drives.mount(QStringLiteral("disk.img"), disk));
    const QString folder = QDir::cleanPath(disk + u'/' + QString::fromUtf8(GetParam().folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Shoot.shotlist");
    DatabaseQueue(path).write(
        [](Platform::Sql::Database& db) { db.execute(QStringLiteral("CREATE TABLE t (x)")); });
    // Mounted again, nothing of the disk but its top has been read.
    ASSERT_TRUE(Testing::LoopDrives::unmount(disk));
    ASSERT_TRUE(drives.mount(QStringLiteral("disk.img"), disk));
    endProgram(images);
    const std::optional<DatabaseError> refused = refusalOfReading(path);
    ASSERT_TRUE(refused.has_value()) << "opened";
    EXPECT_EQ(refused->resultCode(), SQLITE_CANTOPEN) << refused->description().toStdString();
    const Platform::ErrorWords words = Platform::wordsOf(*refused);
    EXPECT_EQ(
        words.reason.toStdString(),
        QStringLiteral("The disk that holds the folder “%1” can’t be read: it may have been removed, or "
                       "be failing.")
            .arg(folder)
            .toStdString());
    EXPECT_EQ(words.suggestion.toStdString(),
              "Reconnect the disk, or copy the document to another disk, then try again.");
}

INSTANTIATE_TEST_SUITE_P(Documents, OpenFailureWordsOfADisk,
                         ::testing::Values(DocumentOnADisk{"inAFolder", "Shoot/Day 1"},
                                           DocumentOnADisk{"atTheTop", ""}),
                         [](const ::testing::TestParamInfo<DocumentOnADisk>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
