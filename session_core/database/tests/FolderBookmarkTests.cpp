/*
 * Checks the FolderBookmark format and its resolution against real folders in a temporary
 * directory. A bookmark is the magic prefix followed by a JSON object holding the absolute path
 * and, when a base is given, the path relative to it. Resolution tries the relative path against
 * the given base first and falls back to the absolute path, marking the result stale. A folder
 * that neither path finds is a notFound error, while malformed data is a corrupt error.
 */
#include "session_core/database/FolderBookmark.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Keelstone;

namespace {

class FolderBookmarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir().mkpath(path("Shoot/Capture")));
    }
    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    QTemporaryDir m_root;
};

// Parses the JSON after the magic prefix; malformed data yields an empty object.
QJsonObject content(const QByteArray& bookmark) {
    return QJsonDocument::fromJson(bookmark.mid(FolderBookmark::magic.size())).object();
}

} // namespace

TEST_F(FolderBookmarkTest, RecordsTheRelativeAndTheAbsolutePath) {
    const QByteArray bookmark = FolderBookmark::create(url("Shoot/Capture"), url("Shoot"));
    EXPECT_TRUE(bookmark.startsWith(FolderBookmark::magic));
    EXPECT_EQ(content(bookmark).value("relative").toString(), QStringLiteral("Capture"));
    EXPECT_EQ(content(bookmark).value("absolute").toString(), path("Shoot/Capture"));
    // With no base there is nothing to be relative to, so the relative key is left out.
    EXPECT_FALSE(content(FolderBookmark::create(url("Shoot/Capture"), std::nullopt)).contains("relative"));
}

TEST_F(FolderBookmarkTest, ResolvesRelativeFirstAndIsStaleWhenOnlyTheAbsolutePathResolves) {
    const QByteArray bookmark = FolderBookmark::create(url("Shoot/Capture"), url("Shoot"));
    const auto direct = FolderBookmark::resolve(bookmark, url("Shoot"));
    EXPECT_EQ(direct.url, url("Shoot/Capture"));
    EXPECT_FALSE(direct.isStale);

    // Against another base only the absolute path resolves.
    ASSERT_TRUE(QDir().mkpath(path("Elsewhere")));
    // Against Elsewhere the relative path names Elsewhere/Capture, which doesn't exist, so the
    // absolute path answers and the result is marked stale.
    const auto elsewhere = FolderBookmark::resolve(bookmark, url("Elsewhere"));
    EXPECT_EQ(elsewhere.url, url("Shoot/Capture"));
    EXPECT_TRUE(elsewhere.isStale);

    // Moved with its base, the relative path finds it.
    ASSERT_TRUE(QDir().rename(path("Shoot"), path("Moved")));
    // After the rename the absolute path is gone but Moved/Capture exists, so the relative path
    // finds it and nothing is stale.
    const auto moved = FolderBookmark::resolve(bookmark, url("Moved"));
    EXPECT_EQ(moved.url, url("Moved/Capture"));
    EXPECT_FALSE(moved.isStale);

    try {
        // Against Elsewhere neither path exists any more, so resolution throws with kind notFound
        // rather than corrupt.
        FolderBookmark::resolve(bookmark, url("Elsewhere"));
        FAIL() << "resolved a folder that is gone";
    } catch (const BookmarkError& error) {
        EXPECT_EQ(error.kind(), BookmarkError::Kind::notFound);
    }
}

TEST_F(FolderBookmarkTest, MissingFolderCannotBeBookmarked) {
    EXPECT_THROW(FolderBookmark::create(url("Shoot/Nothing"), url("Shoot")), BookmarkError);
}

TEST_F(FolderBookmarkTest, ForeignOrCorruptDataFailsToResolve) {
    const QByteArray valid = FolderBookmark::create(url("Shoot/Capture"), url("Shoot"));
    // Covers empty data, arbitrary bytes, a truncated bookmark, JSON that is not an object, fields
    // of the wrong type, and the prefix alone. Each must fail as corrupt, and any case that
    // resolves is reported by its hex.
    for (const QByteArray& data :
         {QByteArray(), QByteArray("book\x00mark", 9), QByteArray("bplist00\x01\x02"),
          valid.left(valid.size() - 3), FolderBookmark::magic + "[1, 2]",
          FolderBookmark::magic + "{\"absolute\": 5}",
          FolderBookmark::magic + "{\"absolute\": \"/x\", \"relative\": []}", FolderBookmark::magic}) {
        try {
            FolderBookmark::resolve(data, url("Shoot"));
            ADD_FAILURE() << data.toHex().toStdString();
        } catch (const BookmarkError& error) {
            EXPECT_EQ(error.kind(), BookmarkError::Kind::corrupt);
        }
    }
}
