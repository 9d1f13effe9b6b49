/*
 * Tests writeTextColumn, which writes one text column of one shot row inside a write and returns
 * the shot as stored, or nothing when no row has that key. Each case starts from a fresh
 * QueryFixture and reads the stored value back through storedColumn. The checks cover the
 * column-specific storage rules, columns changed by others, missing rows, and unique constraint
 * failures.
 */
#include "app/data/editing/RecordColumnWrite.h"
#include "app/data/editing/TextColumns.h"
#include "app/data/tests/QueryFixture.h"
#include "platform/sql/DatabaseError.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace Tessery;
using Keelstone::Shot;
using Platform::Sql::Database;

// column is a function returning the TextColumn, so cases can sit in a constant array.
struct WriteCase {
    const char* name;
    TextColumn<Shot> (*column)();
    QString text;
    // The stored column as the sqlite3 shell would show it: NULL for no value.
    QString stored;
};

// CAST to TEXT lets any column, including the integer status, compare as a string. The column name
// is pasted into the SQL, and only fixed names are passed here.
QString storedColumn(QueryTesting::QueryFixture& fixture, std::int64_t id, const QString& column) {
    return fixture.document->read([&](Database& db) {
        const auto row = db.fetchOne(
            QStringLiteral("SELECT CAST(%1 AS TEXT) FROM shotlist WHERE id = ?").arg(column), {id});
        const auto value = row->value(0);
        return value.isNull() ? QStringLiteral("NULL") : value.as<QString>().value_or(QString());
    });
}

TEST(RecordColumnWrite, EachShotColumnStoresItsTextAsItsRuleSays) {
    // Name keeps empty text and surrounding spaces exactly. Nickname and set list store NULL for
    // empty text, and nickname keeps a lone space. Set list strips the leading and trailing slash.
    const WriteCase cases[] = {
        {"name", &TextColumns::shotName, QStringLiteral("Hero"), QStringLiteral("Hero")},
        {"name", &TextColumns::shotName, QString(), QString()},
        {"name", &TextColumns::shotName, QStringLiteral("  spaced  "), QStringLiteral("  spaced  ")},
        {"nickname", &TextColumns::shotNickname, QStringLiteral("H"), QStringLiteral("H")},
        {"nickname", &TextColumns::shotNickname, QString(), QStringLiteral("NULL")},
        {"nickname", &TextColumns::shotNickname, QStringLiteral(" "), QStringLiteral(" ")},
        {"setList", &TextColumns::shotSetList, QStringLiteral("/Set A/Day 1/"),
         QStringLiteral("Set A/Day 1")},
        {"setList", &TextColumns::shotSetList, QStringLiteral("Set B"), QStringLiteral("Set B")},
        {"setList", &TextColumns::shotSetList, QString(), QStringLiteral("NULL")},
    };
    for (const auto& c : cases) {
        // Labels failures with the column and input, since all cases share one test.
        SCOPED_TRACE(c.name + (" <- " + c.text.toStdString()));
        // A fresh fixture per case keeps each write independent of the cases before it.
        QueryTesting::QueryFixture fixture;
        const TextColumn<Shot> column = c.column();
        const std::optional<Shot> stored = fixture.document->write(
            [&](Database& db) { return writeTextColumn(db, fixture.look10, column, c.text); });
        ASSERT_TRUE(stored);
        EXPECT_EQ(storedColumn(fixture, fixture.look10, QString::fromLatin1(c.name)), c.stored);
        // The returned record is the row as stored, so the field shows what was kept.
        EXPECT_EQ(column.read(*stored), c.stored == QStringLiteral("NULL") ? QString() : c.stored);
    }
}

// The row is changed in a separate write first. The returned shot must still carry the new status
// 4 and nickname "Late", so the write touches only its own column.
TEST(RecordColumnWrite, OtherColumnsChangedSinceTheRecordWasReadAreKept) {
    QueryTesting::QueryFixture fixture;
    // What a view held before indexing recomputed the status and someone set a nickname.
    fixture.run(QStringLiteral("UPDATE shotlist SET status = 4, nickname = 'Late' WHERE id = ?"),
                {fixture.look10});
    const auto stored = fixture.document->write([&](Database& db) {
        return writeTextColumn(db, fixture.look10, TextColumns::shotSetList(), QStringLiteral("Outdoor"));
    });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, Keelstone::ShotStatus::completed());
    EXPECT_EQ(stored->nickname, QStringLiteral("Late"));
    EXPECT_EQ(stored->name, QStringLiteral("Look 10"));
    EXPECT_EQ(storedColumn(fixture, fixture.look10, QStringLiteral("status")), QStringLiteral("4"));
}

// Neither the absent id 9999 nor a NULL key matches a row, so both return nothing and look10's
// name stays the same.
TEST(RecordColumnWrite, AMissingRowWritesNothing) {
    QueryTesting::QueryFixture fixture;
    const auto before = storedColumn(fixture, fixture.look10, QStringLiteral("name"));
    for (const Platform::Sql::DatabaseValue& key :
         {Platform::Sql::DatabaseValue(std::int64_t{9999}), Platform::Sql::DatabaseValue()}) {
        const auto stored = fixture.document->write([&](Database& db) {
            return writeTextColumn(db, key, TextColumns::shotName(), QStringLiteral("X"));
        });
        EXPECT_FALSE(stored);
    }
    EXPECT_EQ(storedColumn(fixture, fixture.look10, QStringLiteral("name")), before);
}

// "Look 2" and "B" belong to the Look 2 shot, so giving them to look10 must throw with
// SQLITE_CONSTRAINT_UNIQUE. ADD_FAILURE catches a write that succeeds. Afterwards name and
// nickname must still read as before.
TEST(RecordColumnWrite, ATakenNameOrNicknameFailsOnTheUniqueConstraintAndChangesNothing) {
    const std::pair<TextColumn<Shot> (*)(), QString> cases[] = {
        {&TextColumns::shotName, QStringLiteral("Look 2")},
        {&TextColumns::shotNickname, QStringLiteral("B")},
    };
    for (const auto& entry : cases) {
        const TextColumn<Shot> column = entry.first();
        const QString& taken = entry.second;
        QueryTesting::QueryFixture fixture;
        try {
            fixture.document->write(
                [&](Database& db) { return writeTextColumn(db, fixture.look10, column, taken); });
            ADD_FAILURE() << "the write succeeded";
        } catch (const Platform::Sql::DatabaseError& error) {
            EXPECT_EQ(error.extendedResultCode(), SQLITE_CONSTRAINT_UNIQUE);
        }
        EXPECT_EQ(storedColumn(fixture, fixture.look10, QStringLiteral("name")), QStringLiteral("Look 10"));
        EXPECT_EQ(storedColumn(fixture, fixture.look10, QStringLiteral("nickname")), QStringLiteral("NULL"));
    }
}

} // namespace
