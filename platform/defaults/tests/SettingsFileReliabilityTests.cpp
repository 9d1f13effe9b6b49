// A settings file that cannot be written, or whose lock another program holds: every
// failure is reported with its cause, and the process ends within a couple of seconds
// whoever holds the lock, writing what it can.
#include "platform/concurrency/TerminationSignal.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/defaults/tests/SettingsFileTesting.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/BindingPermissions.h"
#include "platform/testing/LoopDrive.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using DefaultsTesting::fileText;
using DefaultsTesting::holdLockOf;

using Platform::UserDefaults;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Where the settings file is, and what keeps it from being written.
struct Where {
    QTemporaryDir folder;
    std::unique_ptr<Testing::BindingPermissions> permissions;
    std::unique_ptr<Testing::LoopDrives> drives;

    QString disk() const { return folder.filePath(QStringLiteral("disk")); }

    // A disk of its own mounted at disk(); false (and the test skipped) where none can be.
    bool mountDisk() {
        drives = std::make_unique<Testing::LoopDrives>(folder.path());
        if (!drives->available()) {
            whyNot = drives->whyNot();
            return false;
        }
        if (!drives->make(QStringLiteral("home")) || !drives->mount(QStringLiteral("home"), disk())) {
            whyNot = QStringLiteral("the disk could not be made or mounted");
            return false;
        }
        return true;
    }
    QString whyNot = QStringLiteral("permissions do not bind here");
    // Permissions that bind the test, the superuser too.
    bool bindPermissions() {
        permissions = std::make_unique<Testing::BindingPermissions>();
        return permissions->active();
    }
};

struct UnwritableCase {
    const char* name;
    // Makes the settings file's place unwritable; its path, or empty to skip.
    std::function<QString(Where&)> prepare;
    // What the report's reason says, after the file's path or name.
    const char* reason;
    // The cause the log gives.
    const char* logged;
};

void PrintTo(const UnwritableCase& unwritable, std::ostream* out) {
    *out << unwritable.name;
}

class SettingsFileReliability : public ::testing::TestWithParam<UnwritableCase> {};

// A preference changed where the file cannot be written reads back as changed, and
// each write that fails reports why, naming the file, and what to do; the log gives the
// same cause, never "access denied" for all of them.
TEST_P(SettingsFileReliability, anUnwritableFileIsReportedWithItsCause) {
    const UnwritableCase& unwritable = GetParam();
    Where where;
    // Before the writer's thread, which keeps the permissions and namespace of the thread
    // that starts it.
    const QString path = unwritable.prepare(where);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    if (path.isEmpty()) {
        GTEST_SKIP() << where.whyNot.toStdString();
    }
    Platform::LogCapture log(QStringLiteral("Tessery"));
    UserDefaults defaults(path);
    QSignalSpy failed(&defaults, &UserDefaults::fileNotWritten);
    defaults.setValue(QStringLiteral("enableLiveFolders"), false);
    defaults.flush();
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("enableLiveFolders")));
    ASSERT_TRUE(Testing::waitUntil([&] { return failed.size() == 1; }));
    const QString reason = failed.at(0).at(0).toString();
    const QString suggestion = failed.at(0).at(1).toString();
    EXPECT_TRUE(reason.contains(QString::fromUtf8(unwritable.reason))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("“%1”").arg(path)) ||
                reason.contains(QStringLiteral("“%1”").arg(QFileInfo(path).fileName())))
        << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(u'.') && suggestion.endsWith(u'.')) << suggestion.toStdString();
    EXPECT_TRUE(suggestion.contains(QStringLiteral("next change"))) << suggestion.toStdString();
    const QStringList lines = log.messages().filter(QStringLiteral("Failed to write the settings file"));
    ASSERT_EQ(lines.size(), 1) << log.messages().join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Failed to write the settings file %1: %2")
                                        .arg(path, QString::fromUtf8(unwritable.logged))))
        << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("access denied"))) << lines[0].toStdString();

    // Every failed write is reported; whoever tells the user tells it once.
    defaults.setValue(QStringLiteral("showOutputPaths"), true);
    defaults.flush();
    EXPECT_TRUE(Testing::waitUntil([&] { return failed.size() == 2; }));
}

INSTANTIATE_TEST_SUITE_P(
    Places, SettingsFileReliability,
    ::testing::Values(
        UnwritableCase{"aFolderAtItsPath",
                       [](Where& where) {
                           const QString path = where.folder.filePath(QStringLiteral("Tessery.conf"));
                           EXPECT_TRUE(QDir().mkpath(path));
                           return path;
                       },
                       "A folder stands where the settings file", "a folder is at its path"},
        UnwritableCase{"aReadOnlyFile",
                       [](Where& where) -> QString {
                           const QString path = where.folder.filePath(QStringLiteral("Tessery.conf"));
                           writeFile(path, "[General]\nregexPreviewMode=true\n");
                           ::chmod(QFile::encodeName(path).constData(), 0444);
                           return where.bindPermissions() ? path : QString();
                       },
                       "is read-only", "it is read-only"},
        UnwritableCase{"aReadOnlyFolder",
                       [](Where& where) -> QString {
                           const QString folder = where.folder.filePath(QStringLiteral("config"));
                           EXPECT_TRUE(QDir().mkpath(folder));
                           ::chmod(QFile::encodeName(folder).constData(), 0555);
                           return where.bindPermissions() ? folder + QStringLiteral("/Tessery.conf")
                                                          : QString();
                       },
                       "You don’t have permission to write in the folder", "its folder is not writable"},
        UnwritableCase{"aFullDisk",
                       [](Where& where) -> QString {
                           if (!where.mountDisk()) {
                               return {};
                           }
                           // Filled to the last block, the superuser's reserve too: a large
                           // file, then one-byte files, each to disk, until none fits.
                           const QByteArray block(4096, 'x');
                           const int fd =
                               ::open(QFile::encodeName(where.disk() + QStringLiteral("/filler")).constData(),
                                      O_WRONLY | O_CREAT, 0644);
                           EXPECT_GE(fd, 0);
                           while (::write(fd, block.constData(), block.size()) == block.size()) {
                           }
                           ::fsync(fd);
                           ::close(fd);
                           for (int number = 0;; ++number) {
                               const int small = ::open(
                                   QFile::encodeName(where.disk() + QStringLiteral("/filler-%1").arg(number))
                                       .constData(),
                                   O_WRONLY | O_CREAT, 0644);
                               if (small < 0) {
                                   break;
                               }
                               const bool written = ::write(small, "x", 1) == 1 && ::fsync(small) == 0;
                               ::close(small);
                               if (!written) {
                                   break;
                               }
                           }
                           return where.disk() + QStringLiteral("/Tessery.conf");
                       },
                       "is full", "its disk is full"},
        UnwritableCase{"aReadOnlyHome",
                       [](Where& where) -> QString {
                           if (!where.mountDisk()) {
                               return {};
                           }
                           const QString path = where.disk() + QStringLiteral("/Tessery.conf");
                           writeFile(path, "[General]\nregexPreviewMode=true\n");
                           if (::mount(nullptr, QFile::encodeName(where.disk()).constData(), nullptr,
                                       MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
                               return {};
                           }
                           return path;
                       },
                       "is on a disk that is read-only", "its disk is read-only"}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

QString settingsFileOfChild() {
    return qEnvironmentVariable("TESSERY_SETTINGS_FILE");
}

// Changes while the lock is held, then the application ends with the lock still held.
TEST(SettingsFileChild, DISABLED_ChangesThenEndsWhileTheLockIsHeld) {
    const QString path = settingsFileOfChild();
    ASSERT_FALSE(path.isEmpty());
    // As the application's own settings live: until the statics go.
    static UserDefaults defaults(path);
    defaults.setValue(QStringLiteral("first"), QStringLiteral("written"));
    defaults.flush();
    ASSERT_TRUE(holdLockOf(path));
    defaults.setValue(QStringLiteral("count"), 49);
    defaults.setValue(QStringLiteral("last"), QStringLiteral("late"));
}

// Changes while the lock is held; the lock is let go, then SIGTERM comes.
TEST(SettingsFileChild, DISABLED_ChangesThenIsTerminated) {
    const QString path = settingsFileOfChild();
    ASSERT_FALSE(path.isEmpty());
    Platform::quitOnTerminate();
    static UserDefaults defaults(path);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    ASSERT_TRUE(holdLockOf(path));
    defaults.setValue(QStringLiteral("count"), 49);
    defaults.setValue(QStringLiteral("last"), QStringLiteral("written"));
    // The write has waited for the lock and left the changes for later.
    ASSERT_TRUE(Testing::waitUntil(
        [&] { return !log.messages().filter(QStringLiteral("Not writing the settings file")).isEmpty(); }));
    ASSERT_TRUE(QFile::remove(path + QStringLiteral(".lock")));
    std::fprintf(stderr, "waiting for SIGTERM\n");
    std::fflush(stderr);
    QCoreApplication::exec();
}

// Runs the child test `name` with its settings file at `path`; `started` sees it run.
struct Child {
    QProcess process;

    Child(const QString& name, const QString& path) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSERY_SETTINGS_FILE"), path);
        environment.insert(QStringLiteral("TESSERY_LOG"), QStringLiteral("error"));
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_also_run_disabled_tests"),
                       QStringLiteral("--gtest_filter=SettingsFileChild.") + name});
    }
};

// Quit while another program holds the lock: the process ends, having written what it
// could before, and says in its log which changes it could not write. It breaks no lock.
TEST(SettingsFileLockReliability, theApplicationEndsWhileAnotherProgramHoldsTheLock) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Tessery.conf"));
    Child child(QStringLiteral("DISABLED_ChangesThenEndsWhileTheLockIsHeld"), path);
    ASSERT_TRUE(child.process.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(child.process.readAllStandardError());
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(child.process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Ending without writing the settings file %1").arg(path)) &&
                errors.contains(QStringLiteral("Not written: count, last")))
        << errors.toStdString();
    const QByteArray written = fileText(path);
    EXPECT_TRUE(written.contains("first=written")) << written.toStdString();
    EXPECT_FALSE(written.contains("last=")) << written.toStdString();
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".lock")));
}

// Changes the lock kept out are written when SIGTERM ends the process once it is free.
TEST(SettingsFileLockReliability, aTerminatedProcessWritesWhatTheLockKeptOut) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Tessery.conf"));
    Child child(QStringLiteral("DISABLED_ChangesThenIsTerminated"), path);
    QString errors;
    ASSERT_TRUE(Testing::waitUntil([&] {
        child.process.waitForReadyRead(100);
        errors += QString::fromLocal8Bit(child.process.readAllStandardError());
        return errors.contains(QStringLiteral("waiting for SIGTERM")) ||
               child.process.state() == QProcess::NotRunning;
    })) << errors.toStdString();
    ASSERT_TRUE(errors.contains(QStringLiteral("waiting for SIGTERM"))) << errors.toStdString();
    child.process.terminate();
    ASSERT_TRUE(child.process.waitForFinished(60000));
    errors += QString::fromLocal8Bit(child.process.readAllStandardError());
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(child.process.exitCode(), 0) << errors.toStdString();
    const QByteArray written = fileText(path);
    EXPECT_TRUE(written.contains("count=49") && written.contains("last=written")) << written.toStdString();
}

} // namespace
