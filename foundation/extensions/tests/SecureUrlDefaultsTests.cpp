/*
 * Checks storing a folder URL in user defaults and reading it back. A stored URL survives a flush
 * and a fresh reader over the same settings file, but reads as nothing once the folder is gone.
 * Storing nothing, a missing path or a non-file URL removes the key, and values not written by
 * setSecureUrl read as nothing.
 */
#include "foundation/extensions/SecureUrlDefaults.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TessExtensions;

namespace {

// m_folder is declared before m_defaults, so the temporary folder exists when the settings path is
// built from it.
class SecureUrlDefaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QTemporaryDir m_folder;
    Platform::UserDefaults m_defaults{m_folder.filePath(QStringLiteral("settings.ini"))};
};

TEST_F(SecureUrlDefaults, RoundTripThroughStoredDefaults) {
    const QString capture = m_folder.filePath(QStringLiteral("Capture"));
    ASSERT_TRUE(QDir().mkpath(capture));
    setSecureUrl(m_defaults, QUrl::fromLocalFile(capture), QStringLiteral("lastFolder"));
    EXPECT_TRUE(m_defaults.hasStoredValue(QStringLiteral("lastFolder")));
    EXPECT_EQ(secureUrl(m_defaults, QStringLiteral("lastFolder")), QUrl::fromLocalFile(capture));

    // Read back by a fresh instance over the same file, once it is written.
    m_defaults.flush();
    // The flush above is what lets this second instance see the value.
    const Platform::UserDefaults reopened(m_folder.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(secureUrl(reopened, QStringLiteral("lastFolder")), QUrl::fromLocalFile(capture));

    // The file gone: nothing.
    ASSERT_TRUE(QDir(capture).removeRecursively());
    EXPECT_EQ(secureUrl(m_defaults, QStringLiteral("lastFolder")), std::nullopt);
}

TEST_F(SecureUrlDefaults, NothingAndFailuresRemoveTheKey) {
    EXPECT_EQ(secureUrl(m_defaults, QStringLiteral("none")), std::nullopt);

    const QString file = m_folder.filePath(QStringLiteral("file.txt"));
    // Creates an empty file so the first setSecureUrl in each round has something real to store.
    QFile(file).open(QIODevice::WriteOnly);
    const std::vector<std::optional<QUrl>> removing = {
        std::nullopt,
        QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("missing"))),
        QUrl(QStringLiteral("https://example.org/file")),
    };
    for (const auto& url : removing) {
        setSecureUrl(m_defaults, QUrl::fromLocalFile(file), QStringLiteral("key"));
        ASSERT_TRUE(m_defaults.hasStoredValue(QStringLiteral("key")));
        // Each entry replaces a valid stored URL and must leave no key behind.
        setSecureUrl(m_defaults, url, QStringLiteral("key"));
        EXPECT_FALSE(m_defaults.hasStoredValue(QStringLiteral("key")));
    }

    // A byte value that is not a stored URL, and a plain path string, both read back as nothing.
    m_defaults.setValue(QStringLiteral("junk"), QByteArray("not a bookmark"));
    EXPECT_EQ(secureUrl(m_defaults, QStringLiteral("junk")), std::nullopt);
    m_defaults.setValue(QStringLiteral("text"), QStringLiteral("/tmp"));
    EXPECT_EQ(secureUrl(m_defaults, QStringLiteral("text")), std::nullopt);
}

} // namespace
