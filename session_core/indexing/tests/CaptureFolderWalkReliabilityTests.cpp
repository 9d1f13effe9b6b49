#include "platform/log/LogCapture.h"
#include "platform/log/Logger.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/tests/IndexingFixtures.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace Keelstone;
using IndexingTesting::FixtureFolder;

namespace {

const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("CaptureFolderIndexer"));

// A chain of folders named "d", `levels` deep, under `root`, with an empty RAW file
// "L<level>.IIQ" in the folders at `fileLevels`. Built and removed holding one descriptor
// at a time, so the chain may be deeper than a path can be long.
class FolderChain {
public:
    FolderChain(const QString& root, int levels, const std::set<int>& fileLevels)
        : m_root(QFile::encodeName(root))
        , m_fileLevels(fileLevels) {
        int fd = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 1; level <= levels && fd >= 0; ++level) {
            ::mkdirat(fd, "d", 0700);
            const int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = child;
            if (fd >= 0 && fileLevels.contains(level)) {
                ::close(::openat(fd, fileName(level).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
            }
        }
        m_built = fd >= 0;
        ::close(fd);
    }

    ~FolderChain() {
        // Down to the deepest folder that exists, then back up through "..", emptying each.
        int fd = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int depth = 0;
        while (true) {
            const int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                break;
            }
            ::close(fd);
            fd = child;
            ++depth;
        }
        for (; depth > 0; --depth) {
            if (m_fileLevels.contains(depth)) {
                ::unlinkat(fd, fileName(depth).constData(), 0);
            }
            const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = parent;
            ::unlinkat(fd, "d", AT_REMOVEDIR);
        }
        ::close(fd);
    }

    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    bool built() const { return m_built; }

    // The path of the file at `level`, relative to the root.
    static QString relativeFile(int level) {
        return QStringLiteral("d/").repeated(level) + QString::fromLatin1(fileName(level));
    }

private:
    static QByteArray fileName(int level) { return "L" + QByteArray::number(level) + ".IIQ"; }

    QByteArray m_root;
    std::set<int> m_fileLevels;
    bool m_built = false;
};

QStringList sortedPaths(const std::vector<WalkedFile>& files) {
    QStringList paths;
    for (const WalkedFile& file : files) {
        paths << file.path;
    }
    paths.sort();
    return paths;
}

// A capture folder on a shared disk may hold anything, among it a chain of folders far deeper
// than a path can be long. Before the walk was bounded, 15,000 levels overflowed the stack of the
// thread walking them (or, with fewer descriptors allowed, failed the whole index).
TEST(CaptureFolderWalkReliability, FoldersNestedTooDeepAreLeftOutLoggedAndHandedBack) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/A_0001.IIQ"));
    const FolderChain chain(folder.path(), 15'000, {3, 256, 257, 14'999});
    ASSERT_TRUE(chain.built());

    Platform::LogCapture log(QStringLiteral("Tessery"));
    std::vector<CaptureFolderWalkError> skipped;
    std::vector<WalkedFile> files;
    ASSERT_NO_THROW(files = walkCaptureFolder(folder.path(), std::nullopt, logger, &skipped));
    // Everything down to the 256th level is indexed; the folder below it is left out whole.
    QStringList expected{QStringLiteral("Shot/A_0001.IIQ"), FolderChain::relativeFile(3),
                         FolderChain::relativeFile(256)};
    expected.sort();
    EXPECT_EQ(sortedPaths(files), expected);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped.front().folder(), folder.path(QStringLiteral("d/").repeated(257).chopped(1)));
    EXPECT_EQ(skipped.front().failureReason(), QStringLiteral("It lies more than 256 folders deep."));
    EXPECT_TRUE(skippedFoldersMessage(skipped).contains(QStringLiteral("more than 256 folders deep")));
    EXPECT_EQ(log.messages().filter(QStringLiteral("Skipping folder")).size(), 1);

    // The batched walk, which indexing and the live catch-up use, leaves out the same.
    std::vector<WalkedFile> batched;
    skipped.clear();
    walkCaptureFolder(
        folder.path(), std::nullopt, logger, 2,
        [&](std::vector<WalkedFile>&& batch) { batched.insert(batched.end(), batch.begin(), batch.end()); },
        &skipped);
    EXPECT_EQ(sortedPaths(batched), sortedPaths(files));
    EXPECT_EQ(skipped.size(), 1u);
}

} // namespace
