// A database file SQLite cannot open is told as the file system says why, with what to
// do: never SQLite's "unable to open database file", which stays in the description
// for the log.
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ErrorWords.h"
#include "platform/testing/BindingPermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using Platform::Sql::DatabaseError;
using Platform::Sql::DatabaseQueue;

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
    std::optional<DatabaseError> refused;
    try {
        DatabaseQueue queue(path);
        queue.read([](Platform::Sql::Database& db) { db.execute(QStringLiteral("SELECT count(*) FROM t")); });
    } catch (const DatabaseError& error) {
        refused = error;
    }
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

} // namespace
