#include "app/data/editing/ShotFolderNames.h"
#include "app/data/editing/TextColumns.h"

#include <gtest/gtest.h>

using namespace Tessery;

namespace {

std::optional<QString> description(const QStringList& names) {
    const std::optional<ShotFolderNamesNotice> notice = shotFolderNamesNotice(names);
    return notice ? std::optional(notice->description) : std::nullopt;
}

TEST(ShotFolderNames, OneNoticeNamesEachShotWithoutAUsableFolderOnce) {
    const struct {
        QStringList names;
        std::optional<QString> notice;
    } cases[] = {
        {{"Hero", "Detail", "..Two.Dots"},
         "The shot \u201C..Two.Dots\u201D gets a hidden folder, "
         "which indexing skips."},
        {{"Hero", "Detail. Close", " .spaced", "Hero."}, std::nullopt},
        {{".Hero", "Detail", ".Hero", ".Close Up"},
         "The shots \u201C.Hero\u201D, \u201C.Close Up\u201D get hidden folders, which indexing skips."},
        // "." and ".." are no hidden folders: they stand for the folder itself and its parent.
        {{"Hero", "."}, "The name of the shot \u201C.\u201D can’t be a folder name."},
        {{"a/b", "/abs", "..", ".", "a/b"},
         "The names of the shots \u201Ca/b\u201D, \u201C/abs\u201D, \u201C..\u201D, \u201C.\u201D can’t be "
         "folder names."},
        {{".Hero", "..", "Detail"},
         "The name of the shot \u201C..\u201D can’t be a folder name. The shot \u201C.Hero\u201D gets a "
         "hidden folder, which indexing skips."},
        {{".hidden/nested"}, "The name of the shot \u201C.hidden/nested\u201D can’t be a folder name."},
        {{}, std::nullopt},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.names.join(u'|').toStdString());
        EXPECT_EQ(description(example.names), example.notice);
    }
    // The reason speaks of what the names have.
    EXPECT_EQ(
        shotFolderNamesNotice({QStringLiteral(".Hero")})->reason,
        QStringLiteral("A name that begins with “.” makes a hidden folder, so its files are not counted. "
                       "Rename the shot to have them counted."));
    const QString dots = shotFolderNamesNotice({QStringLiteral("..")})->reason;
    EXPECT_TRUE(dots.contains(QStringLiteral("exporting the capture folders leaves it out")))
        << dots.toStdString();
    EXPECT_FALSE(dots.contains(QStringLiteral("hidden"))) << dots.toStdString();
    EXPECT_TRUE(shotFolderNamesNotice({QStringLiteral("a/b")})->reason.contains(QStringLiteral("“/”")));
    // Only the shot name's column tells; the other text columns have no notice.
    EXPECT_EQ(TextColumns::shotName().notice(QStringLiteral(".Hero")),
              description({QStringLiteral(".Hero")}));
    EXPECT_EQ(TextColumns::shotName().notice(QStringLiteral("..")), description({QStringLiteral("..")}));
    EXPECT_FALSE(TextColumns::shotNickname().notice);
}

} // namespace
