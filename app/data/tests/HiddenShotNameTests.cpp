/*
 * Checks that hiddenShotNamesNotice builds one warning for shot names that start with a dot, and
 * that only the shot-name text column carries that warning.
 */
#include "app/data/editing/HiddenShotNames.h"
#include "app/data/editing/TextColumns.h"

#include <gtest/gtest.h>

using namespace Tessery;

namespace {

// A leading space or an inner dot does not make a name hidden. A repeated ".Hero" is named once,
// two names switch the wording to plural, and an empty list yields no notice.
TEST(HiddenShotNames, OneNoticeNamesEachHiddenShotOnce) {
    const struct {
        QStringList names;
        std::optional<QString> notice;
    } cases[] = {
        {{"Hero", "Detail", "..Two.Dots"},
         "The shot \u201C..Two.Dots\u201D gets a hidden folder, "
         "which indexing skips."},
        {{"Hero", "Detail. Close", " .spaced"}, std::nullopt},
        {{".Hero", "Detail", ".Hero", "."},
         "The shots \u201C.Hero\u201D, \u201C.\u201D get hidden folders, which indexing skips."},
        {{}, std::nullopt},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.names.join(u'|').toStdString());
        EXPECT_EQ(hiddenShotNamesNotice(example.names), example.notice);
    }
    // Only the shot name's column tells; the other text columns have no notice.
    EXPECT_EQ(TextColumns::shotName().notice(QStringLiteral(".Hero")),
              hiddenShotNamesNotice({QStringLiteral(".Hero")}));
    EXPECT_FALSE(TextColumns::shotNickname().notice);
}

} // namespace
