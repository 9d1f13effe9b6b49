/*
 * Checks bookmark behaviour against a real temporary folder tree, Shoot/Capture. It covers what
 * create stores, the order in which resolve tries paths, staleness when a base moves, the reason
 * reported for a loop of links, and the rejection of foreign or damaged data.
 */
#include "platform/bookmarks/Bookmark.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Platform;

namespace {

class BookmarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        // Each test starts from a fresh temporary root holding Shoot/Capture.
        ASSERT_TRUE(QDir().mkpath(path("Shoot/Capture")));
    }
    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    QTemporaryDir m_root;
};

// Skips the magic prefix and parses the rest as a JSON object, so tests can inspect what create
// stored.
QJsonObject content(const QByteArray& bookmark) {
    return QJsonDocument::fromJson(bookmark.mid(Bookmark::magic.size())).object();
}

} // namespace

TEST_F(BookmarkTest, RecordsTheRelativeAndTheAbsolutePath) {
    const QByteArray bookmark = Bookmark::create(url("Shoot/Capture"), url("Shoot"));
    EXPECT_TRUE(bookmark.startsWith(Bookmark::magic));
    EXPECT_EQ(content(bookmark).value("relative").toString(), QStringLiteral("Capture"));
    EXPECT_EQ(content(bookmark).value("absolute").toString(), path("Shoot/Capture"));
    // Without a base, no relative entry is written.
    EXPECT_FALSE(content(Bookmark::create(url("Shoot/Capture"), std::nullopt)).contains("relative"));
}

TEST_F(BookmarkTest, ResolvesRelativeFirstAndIsStaleWhenOnlyTheAbsolutePathResolves) {
    const QByteArray bookmark = Bookmark::create(url("Shoot/Capture"), url("Shoot"));
    const auto direct = Bookmark::resolve(bookmark, url("Shoot"));
    EXPECT_EQ(direct.url, url("Shoot/Capture"));
    EXPECT_FALSE(direct.isStale);

    // Against another base only the absolute path resolves.
    ASSERT_TRUE(QDir().mkpath(path("Elsewhere")));
    // "Capture" against Elsewhere misses, then the absolute path hits, so the result is stale.
    const auto elsewhere = Bookmark::resolve(bookmark, url("Elsewhere"));
    EXPECT_EQ(elsewhere.url, url("Shoot/Capture"));
    EXPECT_TRUE(elsewhere.isStale);

    // Moved with its base, the relative path finds it.
    ASSERT_TRUE(QDir().rename(path("Shoot"), path("Moved")));
    // After the rename, Moved/Capture is found through the relative path, so the result is not
    // stale. The absolute path no longer exists.
    const auto moved = Bookmark::resolve(bookmark, url("Moved"));
    EXPECT_EQ(moved.url, url("Moved/Capture"));
    EXPECT_FALSE(moved.isStale);

    try {
        // Both Elsewhere/Capture and the old absolute path are now missing. The error therefore
        // names the absolute path with ENOENT.
        Bookmark::resolve(bookmark, url("Elsewhere"));
        FAIL() << "resolved a folder that is gone";
    } catch (const BookmarkError& error) {
        EXPECT_EQ(error.kind(), BookmarkError::Kind::notFound);
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_EQ(error.failureReason(), QStringLiteral("Nothing exists at %1.").arg(path("Shoot/Capture")));
    }
}

// A folder that is there but cannot be reached is not "no such file": the error says why.
TEST_F(BookmarkTest, AFolderThatBecameALoopOfLinksFailsWithTheReason) {
    const QByteArray bookmark = Bookmark::create(url("Shoot/Capture"), url("Shoot"));
    ASSERT_TRUE(QDir().rmdir(path("Shoot/Capture")));
    // The link is named Capture and points to "Capture" in its own folder, so stat on it gives
    // ELOOP. The relative and absolute paths both lead to this link.
    ASSERT_EQ(::symlink("Capture", QFile::encodeName(path("Shoot/Capture")).constData()), 0);
    try {
        Bookmark::resolve(bookmark, url("Shoot"));
        FAIL() << "resolved a loop of links";
    } catch (const BookmarkError& error) {
        EXPECT_EQ(error.kind(), BookmarkError::Kind::notFound);
        EXPECT_EQ(error.code(), ELOOP);
        EXPECT_EQ(error.path(), path("Shoot/Capture"));
        EXPECT_EQ(error.failureReason(),
                  path("Shoot/Capture") + QStringLiteral(": Too many levels of symbolic links."));
        EXPECT_FALSE(error.description().contains(QStringLiteral("no such file")));
    }
}

TEST_F(BookmarkTest, MissingFolderCannotBeBookmarked) {
    // requireExisting defaults to true, so a missing target throws.
    EXPECT_THROW(Bookmark::create(url("Shoot/Nothing"), url("Shoot")), BookmarkError);
}

TEST_F(BookmarkTest, ForeignOrCorruptDataFailsToResolve) {
    const QByteArray valid = Bookmark::create(url("Shoot/Capture"), url("Shoot"));
    // Cases: empty data, foreign bytes, a valid bookmark cut short, a JSON array, a numeric
    // absolute path, an array as relative path, and the magic prefix alone. Each must fail as
    // corrupt, not as notFound.
    for (const QByteArray& data :
         {QByteArray(), QByteArray("book\x00mark", 9), QByteArray("bplist00\x01\x02"),
          valid.left(valid.size() - 3), Bookmark::magic + "[1, 2]", Bookmark::magic + "{\"absolute\": 5}",
          Bookmark::magic + "{\"absolute\": \"/x\", \"relative\": []}", Bookmark::magic}) {
        try {
            Bookmark::resolve(data, url("Shoot"));
            // The hex dump shows which case resolved when none should have.
            ADD_FAILURE() << data.toHex().toStdString();
        } catch (const BookmarkError& error) {
            EXPECT_EQ(error.kind(), BookmarkError::Kind::corrupt);
        }
    }
}
