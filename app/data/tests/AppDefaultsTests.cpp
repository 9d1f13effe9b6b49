/*
 * Checks the application defaults. Registering them makes exactly six keys readable with their
 * default values and writes nothing to the settings file. Values already stored keep priority, and
 * the standard store is used when no store is given.
 */
#include "app/data/AppDefaults.h"
#include "app/data/tests/Printers.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Tessery;

namespace {

TEST(AppDefaults, RegistersTheSixValuesWithoutWritingThem) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    {
        // The inner scope destroys the defaults object before the file is inspected.
        Platform::UserDefaults defaults(path);
        registerAppDefaults(defaults);
        EXPECT_EQ(defaults.registeredDefaults(), appDefaults());
        EXPECT_TRUE(defaults.boolValue(QStringLiteral("Document.AutoMetadataImport")));
        EXPECT_TRUE(defaults.boolValue(QStringLiteral("showFileCountBadges")));
        EXPECT_FALSE(defaults.boolValue(QStringLiteral("regexPreviewMode")));
        EXPECT_FALSE(defaults.boolValue(QStringLiteral("showOutputPaths")));
        EXPECT_TRUE(defaults.boolValue(QStringLiteral("enableLiveFolders")));
        EXPECT_TRUE(defaults.boolValue(QStringLiteral("DefaultsKeys")));
        for (const QString& key : appDefaults().keys()) {
            EXPECT_FALSE(defaults.hasStoredValue(key)) << key.toStdString();
        }
    }
    // An empty key list shows that registering wrote nothing to the file, even after the defaults
    // object was gone.
    const QSettings written(path, QSettings::IniFormat);
    EXPECT_TRUE(written.allKeys().isEmpty());
}

TEST(AppDefaults, RegistersNoOtherKey) {
    const QVariantMap values = appDefaults();
    EXPECT_EQ(values.size(), 6);
    // Keys that must stay out of the registered defaults.
    for (const QString& key :
         {QStringLiteral("showShotStatusText"), QStringLiteral("Document.TestFolderName"),
          QStringLiteral("Document.CapturePattern"), QStringLiteral("Document.OutputPattern")}) {
        EXPECT_FALSE(values.contains(key)) << key.toStdString();
    }
}

TEST(AppDefaults, StoredValueWinsOverTheRegisteredOne) {
    QTemporaryDir folder;
    Platform::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    // Stored before registering; registering must not replace it, while unstored keys still get
    // their defaults.
    defaults.setValue(QStringLiteral("enableLiveFolders"), false);
    registerAppDefaults(defaults);
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("enableLiveFolders")));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("showFileCountBadges")));
}

TEST(AppDefaults, StandardDefaultsByDefault) {
    // Registers into the shared standard store, so this test changes state that is visible to the
    // whole process.
    registerAppDefaults();
    EXPECT_TRUE(Platform::UserDefaults::standard().boolValue(QStringLiteral("DefaultsKeys")));
    EXPECT_FALSE(Platform::UserDefaults::standard().hasStoredValue(QStringLiteral("DefaultsKeys")));
}

} // namespace
