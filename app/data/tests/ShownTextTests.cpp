#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/data/queries/ShownText.h"
#include "app/data/tests/QueryFixture.h"

#include <gtest/gtest.h>

using namespace Tessery;
using namespace Keelstone;
using Platform::Sql::Database;
using ShownText::shownCharacters;

namespace {

const QString cut = QString(QChar(ShownText::cutMark));

QString letters(qsizetype count) {
    return QString(count, u'a');
}

// What each query a window reads a shot through gives of one nickname.
struct Seen {
    std::optional<QString> sidebar;
    std::optional<QString> overview;
    std::optional<QString> inspector;
    std::optional<QString> report;
    std::optional<QString> stored;
};

Seen seen(const QueryTesting::QueryFixture& fixture, std::int64_t shot) {
    return fixture.document->read([&](Database& db) {
        Seen result;
        for (const ShotQuery::ShotCount& row : ShotQuery{}.fetch(db)) {
            if (row.id() == shot) {
                result.sidebar = row.shot.nickname;
            }
        }
        for (const ShotInfo& info : ShotInfoQuery{shotInfoDefaultSortOrder()}.fetch(db)) {
            if (info.id() == shot) {
                result.overview = info.shot.nickname;
            }
        }
        if (const auto presence = ShotPresenceQuery{shot}.fetch(db)) {
            result.inspector = presence->nickname;
        }
        for (const ShotInfo& info : ShotInfoQuery::fetch(db, {}, shotInfoDefaultSortOrder(), Texts::whole)) {
            if (info.id() == shot) {
                result.report = info.shot.nickname;
            }
        }
        result.stored =
            db.fetchValue<QString>(QStringLiteral("SELECT nickname FROM shotlist WHERE id = ?"), {shot});
        return result;
    });
}

// A window's queries read a text's first 4,096 characters, as SQLite counts them (code
// points, whatever their UTF-8 or UTF-16 length), and mark a longer one cut; a report
// and the stored row keep it whole.
TEST(ShownText, WindowQueriesShowTheStartOfALongTextAndMarkItCut) {
    const QString smile = QStringLiteral("\U0001F600");
    const struct {
        const char* what;
        std::optional<QString> stored;
        std::optional<QString> shown;
    } cases[] = {
        {"short", QStringLiteral("Hero"), QStringLiteral("Hero")},
        {"empty", QString(QLatin1String("")), QString(QLatin1String(""))},
        {"no text", std::nullopt, std::nullopt},
        {"exactly the characters shown", letters(shownCharacters), letters(shownCharacters)},
        {"one over", letters(shownCharacters + 1), letters(shownCharacters) + cut},
        {"far over", letters(300000), letters(shownCharacters) + cut},
        // Two UTF-16 units, four UTF-8 bytes: one character.
        {"four-byte character last", letters(shownCharacters - 1) + smile,
         letters(shownCharacters - 1) + smile},
        {"four-byte character at the cut", letters(shownCharacters - 1) + smile + smile,
         letters(shownCharacters - 1) + smile + cut},
        {"two-byte characters at the cut", QStringLiteral("é").repeated(shownCharacters + 2),
         QStringLiteral("é").repeated(shownCharacters) + cut},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const QueryTesting::QueryFixture fixture;
        fixture.document->write([&](Database& db) {
            db.execute(QStringLiteral("UPDATE shotlist SET nickname = ? WHERE id = ?"),
                       {row.stored, fixture.look2});
        });
        const Seen result = seen(fixture, fixture.look2);
        EXPECT_EQ(result.sidebar, row.shown);
        EXPECT_EQ(result.overview, row.shown);
        EXPECT_EQ(result.inspector, row.shown);
        EXPECT_EQ(result.report, row.stored);
        EXPECT_EQ(result.stored, row.stored);
        EXPECT_EQ(ShownText::mayBeCut(row.shown.value_or(QString())), row.shown != row.stored);
    }
}

// A shown text of more characters than are shown is the start of a longer one; the flag
// never rests on the UTF-16 length.
TEST(ShownText, OnlyATextLongerThanShownMayBeCut) {
    const QString smile = QStringLiteral("\U0001F600");
    EXPECT_FALSE(ShownText::mayBeCut(QString()));
    EXPECT_FALSE(ShownText::mayBeCut(letters(shownCharacters)));
    EXPECT_FALSE(ShownText::mayBeCut(smile.repeated(shownCharacters)));
    EXPECT_TRUE(ShownText::mayBeCut(smile.repeated(shownCharacters) + cut));
    EXPECT_TRUE(ShownText::mayBeCut(letters(shownCharacters + 1)));
    EXPECT_EQ(ShownText::shown(letters(shownCharacters) + smile), letters(shownCharacters) + cut);
}

// The long text orders by its start, among the others as its whole would: the sidebar's
// matching order and the overview's sort by nickname.
TEST(ShownText, ALongTextOrdersByItsStart) {
    const QueryTesting::QueryFixture fixture;
    fixture.document->write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET nickname = ? WHERE id = ?"),
                   {QStringLiteral("A") + letters(100000), fixture.look10});
    });
    const auto [sidebar, overview] = fixture.document->read([&](Database& db) {
        QStringList sidebarNames;
        for (const ShotQuery::ShotCount& row : ShotQuery{}.fetch(db)) {
            sidebarNames << row.shot.name;
        }
        QStringList overviewNames;
        for (const ShotInfo& info :
             ShotInfoQuery{{ShotInfoComparator{ShotInfo::Columns::nickname, SortOrder::reverse}}}.fetch(db)) {
            overviewNames << info.shot.name;
        }
        return std::make_pair(sidebarNames, overviewNames);
    });
    EXPECT_EQ(sidebar, QStringList({"Dropped", "Empty", "Look 10", "Look 2"}));
    EXPECT_EQ(overview, QStringList({"Look 2", "Look 10", "Empty", "Dropped"}));
}

} // namespace
