#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/data/queries/ShownText.h"
#include "app/data/tests/QueryFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>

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

// `whole`: also the report's and the stored value, which hold the text whole.
Seen seen(const QueryTesting::QueryFixture& fixture, std::int64_t shot, bool whole = true) {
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
        if (!whole) {
            return result;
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

// A document file in a text encoding of its own ("UTF-16le", "UTF-16be"), or one in
// memory (UTF-8) when `encoding` is empty.
std::unique_ptr<QueryTesting::QueryFixture> documentIn(const QTemporaryDir& folder,
                                                       const std::string& encoding) {
    if (encoding.empty()) {
        return std::make_unique<QueryTesting::QueryFixture>();
    }
    const QString path = folder.filePath(QStringLiteral("Shoot.shotlist"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const std::string sql = "PRAGMA encoding = '" + encoding + "'; CREATE TABLE made (x); DROP TABLE made;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return std::make_unique<QueryTesting::QueryFixture>(path);
}

class ShownTextIn : public testing::TestWithParam<std::string> {};

// A window's queries read a text's first 4,096 characters, as SQLite counts them (code
// points, whatever their UTF-8 or UTF-16 length), and mark a longer one cut; a report
// and the stored row keep it whole. Alike in each text encoding a document may have.
TEST_P(ShownTextIn, WindowQueriesShowTheStartOfALongTextAndMarkItCut) {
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
        const QTemporaryDir folder;
        const auto made = documentIn(folder, GetParam());
        const QueryTesting::QueryFixture& fixture = *made;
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

INSTANTIATE_TEST_SUITE_P(ShownText, ShownTextIn, testing::Values("", "UTF-16le", "UTF-16be"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param.empty() ? std::string("UTF8")
                                                       : info.param.substr(0, 3) + info.param.substr(4);
                         });

// The process's resident set, or its highest mark since clearHighestResident(), in bytes.
std::int64_t residentBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toLongLong() * 1024;
        }
    }
    return -1;
}

bool clearHighestResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A window's queries hold no more of a long text than they show: SQLite never loads the
// whole value, which would take as much memory again while each query fetches.
TEST(ShownText, AWindowQueryHoldsOnlyTheStartOfALongText) {
    const QTemporaryDir folder;
    const QueryTesting::QueryFixture fixture(folder.filePath(QStringLiteral("Shoot.shotlist")));
    constexpr std::int64_t longBytes = 64 * 1024 * 1024;
    fixture.document->write([&](Database& db) {
        db.execute(QStringLiteral(
                       "UPDATE shotlist SET nickname = replace(printf('%*s', ?, ''), ' ', 'a') WHERE id = ?"),
                   {longBytes, fixture.look2});
    });
    ASSERT_TRUE(clearHighestResident()) << "the highest resident mark cannot be cleared here";
    const std::int64_t before = residentBytes("VmRSS:");
    const Seen result = seen(fixture, fixture.look2, false);
    const std::int64_t grown = residentBytes("VmHWM:") - before;
    EXPECT_EQ(result.sidebar, letters(shownCharacters) + cut);
    EXPECT_EQ(result.overview, letters(shownCharacters) + cut);
    EXPECT_EQ(result.inspector, letters(shownCharacters) + cut);
    EXPECT_LT(grown, longBytes / 4);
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
