#include "app/document/FileManagerReveal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <gtest/gtest.h>

// The reveal reaches the session bus named by the environment when it first runs, once
// per process: each case runs in a process of its own.

namespace {

using Clock = std::chrono::steady_clock;

class FileManagerRevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The desktop's opener, standing in: writes the folder it is given.
        const QString bin = folder.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(openedFile())
                         .toUtf8());
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    }

    void TearDown() override {
        for (QProcess* process : {&fileManager, &bus}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    QString openedFile() const { return folder.filePath(QStringLiteral("opened")); }

    // Starts a session bus of the test's own and points this process at it.
    void startBus() {
        const QString config = folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(folder.path())
                       .toUtf8());
        file.close();
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForStarted(5000)) << "dbus-daemon is not installed";
        while (!bus.canReadLine() && bus.waitForReadyRead(5000)) {
        }
        const QByteArray address = bus.readLine().trimmed();
        ASSERT_FALSE(address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }

    // Starts the stand-in file manager on the test's bus, answering `delay` ms late.
    void startFileManager(int delay) {
        fileManager.start(QStringLiteral(STAND_IN_FILE_MANAGER), {QString::number(delay)});
        ASSERT_TRUE(fileManager.waitForStarted(5000));
        while (!fileManager.canReadLine() && fileManager.waitForReadyRead(5000)) {
        }
        ASSERT_EQ(fileManager.readLine().trimmed(), QByteArray("ready"));
    }

    QTemporaryDir folder;
    QProcess bus;
    QProcess fileManager;
};

TEST_F(FileManagerRevealTest, aFileManagerThatAnswersLateNeverHoldsUpTheMainThread) {
    startBus();
    constexpr int delay = 2000;
    startFileManager(delay);
    const QString shot = folder.filePath(QStringLiteral("Shot A"));
    ASSERT_TRUE(QDir().mkpath(shot));

    auto last = Clock::now();
    Clock::duration longest{};
    Tessery::revealInFileManager(QUrl::fromLocalFile(shot));
    // The call has returned before the file manager answered.
    fileManager.waitForReadyRead(200);
    QByteArray said = fileManager.readAllStandardOutput();
    EXPECT_FALSE(said.contains("answered"));

    // The main thread's loop keeps turning while the file manager holds its answer.
    QTimer tick;
    tick.start(std::chrono::milliseconds(10));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    const auto turn = [&] {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
        said += fileManager.readAllStandardOutput();
    };
    while (!said.contains("answered") && Clock::now() < deadline) {
        turn();
    }
    // The answer reaches the reveal: no folder is opened the plain way.
    const auto after = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < after) {
        turn();
    }
    EXPECT_TRUE(said.contains("asked " + QUrl::fromLocalFile(shot).toEncoded() + '\n')) << said.constData();
    EXPECT_TRUE(said.contains("answered"));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), delay / 2);
    EXPECT_FALSE(QFile::exists(openedFile()));
}

// Without a file manager the folder that holds the item opens in the desktop's opener,
// given as it is: a name the shell would read as code stays a name.
void expectTheOpenerGetsTheFolder(const QString& opened, const QTemporaryDir& folder) {
    const QString parent = folder.filePath(QStringLiteral("Shoot \"$(touch taken)\" 'x' `touch taken`"));
    const QString shot = parent + QStringLiteral("/Shot A");
    ASSERT_TRUE(QDir().mkpath(shot));
    Tessery::revealInFileManager(QUrl::fromLocalFile(shot));
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!QFile::exists(opened) && Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QFile::decodeName(file.readAll()), parent);
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("taken"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("taken"))));
}

TEST_F(FileManagerRevealTest, withoutASessionBusTheFolderOpensInTheDesktopsOpener) {
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(folder.filePath(QStringLiteral("none"))));
    expectTheOpenerGetsTheFolder(openedFile(), folder);
}

TEST_F(FileManagerRevealTest, withoutAFileManagerOnTheBusTheFolderOpensInTheDesktopsOpener) {
    startBus();
    expectTheOpenerGetsTheFolder(openedFile(), folder);
}

} // namespace
