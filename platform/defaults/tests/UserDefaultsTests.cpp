#include "platform/defaults/UserDefaults.h"
#include "platform/defaults/tests/SettingsFileTesting.h"
#include "platform/log/LogCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using DefaultsTesting::fileText;
using DefaultsTesting::holdLockOf;

using Platform::UserDefaults;

TEST(UserDefaults, RegisteredDefaultsAreReadButNeverWritten) {
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.ini");
    {
        UserDefaults defaults(path);
        defaults.registerDefaults({{"enableLiveFolders", true}, {"Document.AutoMetadataImport", true}});
        EXPECT_TRUE(defaults.boolValue("enableLiveFolders"));
        EXPECT_FALSE(defaults.hasStoredValue("enableLiveFolders"));
        EXPECT_TRUE(defaults.string("Document.CapturePattern").isNull());

        defaults.setValue("enableLiveFolders", false);
        EXPECT_FALSE(defaults.boolValue("enableLiveFolders"));
        defaults.setValue("Document.TestFolderName", "Test");
    }
    const QByteArray written = fileText(path);
    EXPECT_TRUE(written.contains("enableLiveFolders=false"));
    EXPECT_TRUE(written.contains("Document.TestFolderName=Test"));
    EXPECT_FALSE(written.contains("AutoMetadataImport"));

    UserDefaults reopened(path);
    EXPECT_FALSE(reopened.boolValue("enableLiveFolders"));
    reopened.remove("enableLiveFolders");
    reopened.registerDefaults({{"enableLiveFolders", true}});
    EXPECT_TRUE(reopened.boolValue("enableLiveFolders"));
}

// Kept in memory, the values read as the file holds them: keys in groups, written with
// empty groups, and a key removed with the keys beneath it.
TEST(UserDefaults, ReadsAsTheFileHoldsIt) {
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.ini");
    {
        QSettings file(path, QSettings::IniFormat);
        file.setValue("Columns/Files/width", 120);
        file.setValue("Columns", "custom");
    }
    UserDefaults defaults(path);
    EXPECT_EQ(defaults.integer("Columns/Files/width"), 120);
    defaults.setValue("/Columns//Shots/width/", 80);
    defaults.setValue("Sidebar/width", 200);
    defaults.remove("Sidebar"); // only a group: nothing is stored under the key itself
    defaults.remove("Columns");
    defaults.flush();

    const QSettings file(path, QSettings::IniFormat);
    for (const QString key : {"Columns", "Columns/Files/width", "Columns/Shots/width", "Sidebar/width"}) {
        EXPECT_EQ(defaults.hasStoredValue(key), file.contains(key)) << key.toStdString();
        EXPECT_EQ(defaults.value(key).toString(), file.value(key).toString()) << key.toStdString();
    }
    EXPECT_EQ(file.allKeys(), QStringList{"Sidebar/width"});
}

TEST(UserDefaults, ChangeSignalPerKey) {
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath("settings.ini"));
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    int liveChanges = 0;
    QObject context;
    defaults.observe("enableLiveFolders", &context, [&] { ++liveChanges; });

    defaults.setValue("enableLiveFolders", false);
    defaults.setValue("enableLiveFolders", false); // unchanged: no signal
    defaults.setValue("showOutputPaths", true);
    defaults.remove("enableLiveFolders");
    defaults.remove("enableLiveFolders"); // nothing stored: no signal

    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), "enableLiveFolders");
    EXPECT_EQ(spy.at(1).at(0).toString(), "showOutputPaths");
    EXPECT_EQ(liveChanges, 2);
}

TEST(UserDefaults, StandardUsesTheIsolatedConfigFolder) {
    UserDefaults& standard = UserDefaults::standard();
    EXPECT_TRUE(standard.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_TRUE(standard.fileName().endsWith("Tessery/Tessery.conf"));
}

TEST(UserDefaults, UnwritableFileIsLoggedNotFatal) {
    // A path below a regular file cannot be created, not even by root.
    QTemporaryDir folder;
    QFile blocker(folder.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Platform::LogCapture capture(QStringLiteral("Tessery"));
    UserDefaults defaults(folder.filePath("not-a-folder/settings.ini"));
    defaults.setValue("showOutputPaths", true);
    EXPECT_TRUE(defaults.boolValue("showOutputPaths"));
    defaults.flush();
    const QStringList messages = capture.messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith("Failed to write the settings file"));
}

TEST(UserDefaults, ChangesDoNotWaitForTheSettingsFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.ini");
    UserDefaults defaults(path);
    ASSERT_TRUE(holdLockOf(path));

    // Writing the file waits for its lock, and on a busy disk for the disk: the caller
    // (the window, when a preference is clicked) reads its change back at once.
    defaults.setValue("enableLiveFolders", false);
    defaults.setValue("showOutputPaths", true);
    defaults.remove("showOutputPaths");
    EXPECT_FALSE(defaults.boolValue("enableLiveFolders"));
    EXPECT_TRUE(defaults.hasStoredValue("enableLiveFolders"));
    EXPECT_FALSE(defaults.hasStoredValue("showOutputPaths"));
    EXPECT_FALSE(fileText(path).contains("enableLiveFolders")) << "written while another held the file";

    ASSERT_TRUE(QFile::remove(path + QStringLiteral(".lock")));
    defaults.flush();
    const QByteArray written = fileText(path);
    EXPECT_TRUE(written.contains("enableLiveFolders=false"));
    EXPECT_FALSE(written.contains("showOutputPaths"));
}

// The application ending right after a burst of changes, while another process held
// the settings file's lock: by the time its application object has gone, the file
// holds the last change, and nothing is written while the process's statics go.
QString settingsFileOfChild() {
    return qEnvironmentVariable("TESSERY_SETTINGS_FILE");
}

void reportWhatTheFileHoldsAsTheApplicationEnds() {
    const QByteArray text = fileText(settingsFileOfChild());
    std::fprintf(stderr, "as the application ends: %s %s\n",
                 text.contains("count=49") ? "count=49" : "no count",
                 text.contains("last=written") ? "last=written" : "no last");
}

TEST(UserDefaultsChild, DISABLED_ChangesThenEnds) {
    const QString path = settingsFileOfChild();
    ASSERT_FALSE(path.isEmpty());
    // Added first, so run last as the application object ends.
    qAddPostRoutine(&reportWhatTheFileHoldsAsTheApplicationEnds);
    // As the application's own settings live: until the statics go.
    static UserDefaults defaults(path);
    ASSERT_TRUE(holdLockOf(path));
    for (int count = 0; count < 50; ++count) {
        defaults.setValue("count", count);
    }
    defaults.setValue("last", "written");
    ASSERT_TRUE(QFile::remove(path + QStringLiteral(".lock")));
}

TEST(UserDefaults, AProcessEndingRightAfterAChangeLeavesItInTheFile) {
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir folder;
        const QString path = folder.filePath("settings.ini");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSERY_SETTINGS_FILE"), path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=UserDefaultsChild.DISABLED_ChangesThenEnds")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains("as the application ends: count=49 last=written"))
            << errors.toStdString();
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock")));
        const QByteArray written = fileText(path);
        EXPECT_TRUE(written.contains("count=49") && written.contains("last=written"))
            << written.toStdString();
    }
}

} // namespace
