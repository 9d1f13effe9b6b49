#include "app/live/CaptureFolderComparison.h"
#include "platform/log/Logger.h"
#include "session_core/indexing/WalkFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// The disk, but looking at the RAW file at `failing` (relative to the capture folder)
// gives an I/O error, as on a network share.
class OneFileFails : public Keelstone::WalkFileSystem {
public:
    explicit OneFileFails(QString failing)
        : m_failing(std::move(failing)) {}

    int status(int parent, const QString& folder, const char* name, struct stat& result) const override {
        if (folder + QString::fromUtf8(name) == m_failing) {
            errno = EIO;
            return -1;
        }
        return WalkFileSystem::status(parent, folder, name, result);
    }

private:
    QString m_failing;
};

void write(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("raw");
}

// A file that cannot be looked at now is not gone: its stored row stays, while the
// rest of its folder catches up.
TEST(CaptureFolderComparison, AStoredFileThatCannotBeLookedAtIsKeptAndTheRestComparedAsEver) {
    QTemporaryDir capture;
    ASSERT_TRUE(capture.isValid());
    const QString root = capture.path() + QLatin1Char('/');
    for (const char* file : {"A_0001.IIQ", "B_0001.IIQ", "Shot/S_0001.IIQ", "Shot/S_0002.IIQ"}) {
        write(root + QString::fromLatin1(file));
    }
    const QHash<QString, std::int64_t> stored{{QStringLiteral("A_0001.IIQ"), 3},
                                              {QStringLiteral("B_0001.IIQ"), 3},
                                              {QStringLiteral("Shot/S_0002.IIQ"), 3},
                                              {QStringLiteral("gone.IIQ"), 3},
                                              {QStringLiteral("Shot/gone.IIQ"), 3}};
    const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("StorageCoordinator"));
    for (const QString& failing : {QStringLiteral("B_0001.IIQ"), QStringLiteral("Shot/S_0002.IIQ")}) {
        SCOPED_TRACE(failing.toStdString());
        const OneFileFails disk(failing);
        const std::optional<Tessery::CaptureFolderComparison> comparison = Tessery::compareCaptureFolder(
            root, std::nullopt, [&] { return stored; }, std::nullopt, false, [] { return false; }, logger,
            disk);
        ASSERT_TRUE(comparison.has_value());
        QStringList removed = comparison->removed;
        removed.sort();
        EXPECT_EQ(removed, (QStringList{QStringLiteral("Shot/gone.IIQ"), QStringLiteral("gone.IIQ")}));
        EXPECT_EQ(comparison->added, QStringList{QStringLiteral("Shot/S_0001.IIQ")});
        ASSERT_EQ(comparison->skipped.size(), 1u);
        EXPECT_EQ(comparison->skipped.front().unreadItems(), QStringList{failing});
        EXPECT_FALSE(comparison->emptyFolder);
    }
}

} // namespace
