#include "platform/defaults/UserDefaults.h"
#include "platform/log/LogCapture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Platform::UserDefaults;

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    const QStringList messages = capture.messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith("Failed to write the settings file"));
}

} // namespace
