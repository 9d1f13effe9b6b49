/*
 * Checks the record layer against an item table: insert, fetch, update, save and delete through
 * free functions over a record type, the errors for rows that do not decode, and how DatabaseValue
 * converts between SQLite storage classes, dates above all. Item gives the table name, decodes
 * itself from a Row, encodes its fields into a PersistenceContainer and takes its new row id
 * through didInsert. Each test builds a fresh in-memory queue with makeQueue. Its column parentId
 * differs in case from the key parentID that Item reads and writes, so every round trip also shows
 * that column names match regardless of case.
 */
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "platform/testing/TimeZoneScope.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Platform::Sql;

namespace {

struct Item {
    static inline const QString databaseTableName = QStringLiteral("item");

    std::optional<int64_t> id;
    QString name;
    std::optional<int64_t> parentID;
    bool flagged = false;
    std::optional<QDateTime> taken;
    QUuid uuid;

    // Reads each field by column name. A column absent from the row, or one holding a value of the
    // wrong kind, makes the fetch throw RowDecodingError, which the decoding test relies on.
    static Item fromRow(const Row& row) {
        return Item{row.get<std::optional<int64_t>>(u"id"),       row.get<QString>(u"name"),
                    row.get<std::optional<int64_t>>(u"parentID"), row.get<bool>(u"flagged"),
                    row.get<std::optional<QDateTime>>(u"taken"),  row.get<QUuid>(u"uuid")};
    }
    // id is encoded even when empty: a NULL in an INTEGER PRIMARY KEY column lets SQLite pick the
    // row id, so the first insert into the empty table gets id 1.
    void encode(PersistenceContainer& container) const {
        container.set(QStringLiteral("id"), id);
        container.set(QStringLiteral("name"), name);
        container.set(QStringLiteral("parentID"), parentID);
        container.set(QStringLiteral("flagged"), flagged);
        container.set(QStringLiteral("taken"), taken);
        container.set(QStringLiteral("uuid"), uuid);
    }
    // Receives the new row id after an insert, so the caller's record carries its key afterwards.
    void didInsert(int64_t rowID) { id = rowID; }

    friend bool operator==(const Item&, const Item&) = default;
};

// The column is spelled parentId while Item uses parentID. flagged defaults to 0, so a raw insert
// that omits it still decodes as false.
std::unique_ptr<DatabaseQueue> makeQueue() {
    auto queue = DatabaseQueue::inMemory();
    queue->write([](Database& db) {
        db.execute(QStringLiteral(
            "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
            "parentId INTEGER, flagged BOOLEAN NOT NULL DEFAULT 0, taken DATETIME, uuid BLOB)"));
    });
    return queue;
}

} // namespace

TEST(Record, InsertFetchUpdateSaveAndDeleteByColumnNameWithoutCase) {
    auto queue = makeQueue();
    Item item{std::nullopt,
              QStringLiteral("first"),
              3,
              true,
              QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), QTimeZone::utc()),
              QUuid::createUuid()};
    queue->write([&](Database& db) { insert(db, item); });
    // didInsert has copied the first AUTOINCREMENT id into item.
    ASSERT_EQ(item.id, 1);
    EXPECT_EQ(queue->read([](Database& db) {
        // Reads the column by its declared spelling: the 3 encoded under parentID landed here.
        return db.fetchValue<int64_t>(QStringLiteral("SELECT parentId FROM item"));
    }),
              3);
    // Equality covers every field, so the date with its milliseconds and the UUID come back
    // unchanged.
    EXPECT_EQ(queue->read([](Database& db) { return fetchOne<Item>(db, 1); }), item);

    item.name = QStringLiteral("renamed");
    item.parentID.reset();
    // The id exists, so save updates the row, and the reset parentID is written as NULL.
    queue->write([&](Database& db) { save(db, item); });
    const auto all = queue->read([](Database& db) { return fetchAll<Item>(db); });
    ASSERT_EQ(all.size(), 1U);
    EXPECT_EQ(all.front(), item);

    Item missing = item;
    missing.id = 40;
    // With no row 40, update throws instead of inserting. save on the next line falls back to
    // inserting with id 40.
    EXPECT_THROW(queue->write([&](Database& db) { update(db, missing); }), RecordNotFoundError);
    queue->write([&](Database& db) { save(db, missing); });
    EXPECT_TRUE(queue->read([](Database& db) { return exists<Item>(db, 40); }));
    // deleteOne returns true when a row was removed.
    EXPECT_TRUE(queue->write([](Database& db) { return deleteOne<Item>(db, 40); }));
    // find throws RecordNotFoundError on a missing row rather than returning empty.
    EXPECT_THROW(queue->read([](Database& db) { return find<Item>(db, 40); }), RecordNotFoundError);
}

TEST(Record, UpdateOfSomeColumnsLeavesTheOthers) {
    auto queue = makeQueue();
    Item item{std::nullopt, QStringLiteral("a"), 1, false, std::nullopt, QUuid::createUuid()};
    queue->write([&](Database& db) { insert(db, item); });
    Item changed = item;
    changed.name = QStringLiteral("b");
    changed.flagged = true;
    // Only the listed column is written, and FLAGGED matches flagged regardless of case. The
    // stored row gets flagged true but keeps name 'a'.
    queue->write([&](Database& db) { update(db, changed, {QStringLiteral("FLAGGED")}); });
    const Item stored = queue->read([](Database& db) { return find<Item>(db, 1); });
    EXPECT_EQ(stored.name, QStringLiteral("a"));
    EXPECT_TRUE(stored.flagged);
}

TEST(Record, UndecodableRowsThrowDecodingErrors) {
    auto queue = makeQueue();
    queue->write([](Database& db) {
        // The text 'nope' in the uuid column cannot become a QUuid. name is given and flagged
        // takes its default, so the uuid is the only bad field.
        db.execute(QStringLiteral("INSERT INTO item (name, uuid) VALUES ('x', 'nope')"));
    });
    EXPECT_THROW(queue->read([](Database& db) { return fetchAll<Item>(db); }), RowDecodingError);
    // Every value here converts, but the query omits columns that fromRow asks for, such as name,
    // and that is also a decoding error.
    EXPECT_THROW(queue->read([](Database& db) {
        return fetchOne<Item>(db, QStringLiteral("SELECT id, flagged FROM item"));
    }),
                 RowDecodingError);
}

TEST(DatabaseValue, ConvertsBetweenStorageClasses) {
    // Integers of any width compare equal as one integer value.
    EXPECT_EQ(DatabaseValue(qint64{7}), DatabaseValue(7));
    EXPECT_EQ(DatabaseValue(qsizetype{7}).as<int>(), 7);
    // A real converts to an integer only when no fraction is lost: 2.0 gives 2, and 2.5 gives
    // none.
    EXPECT_EQ(DatabaseValue(2.0).as<int64_t>(), 2);
    EXPECT_EQ(DatabaseValue(2.5).as<int64_t>(), std::nullopt);
    EXPECT_EQ(DatabaseValue(3).as<double>(), 3.0);
    // A bool is stored as the integer 1 or 0.
    EXPECT_EQ(DatabaseValue(true).as<int64_t>(), 1);
    // An empty optional is stored as NULL.
    EXPECT_TRUE(DatabaseValue(std::optional<int>{}).isNull());
    // Text and blobs convert into each other as the same bytes.
    EXPECT_EQ(DatabaseValue("text").as<QByteArray>(), QByteArray("text"));
    EXPECT_EQ(DatabaseValue(QByteArray("text")).as<QString>(), QStringLiteral("text"));
    const QUuid uuid = QUuid::createUuid();
    EXPECT_EQ(DatabaseValue(uuid).as<QUuid>(), uuid);
    // A UUID needs 16 bytes, so the 5 bytes of 'short' read as none.
    EXPECT_EQ(DatabaseValue(QByteArray("short")).as<QUuid>(), std::nullopt);
    const QDateTime date(QDate(2025, 1, 2), QTime(3, 4, 5, 600), QTimeZone::utc());
    // A date is stored as UTC text with milliseconds, in the form year-month-day
    // hour:minute:second.millis.
    EXPECT_EQ(DatabaseValue(date), DatabaseValue(QStringLiteral("2025-01-02 03:04:05.600")));
    EXPECT_EQ(DatabaseValue(date).as<QDateTime>(), date);
    // A date without a time reads as midnight UTC.
    EXPECT_EQ(DatabaseValue(QStringLiteral("2025-01-02")).as<QDateTime>(),
              QDateTime(QDate(2025, 1, 2), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(DatabaseValue(QStringLiteral("not a date")).as<QDateTime>(), std::nullopt);
}

TEST(DatabaseValue, DateTextsAreReadAsUTCWhateverTheLocalClockSkipsOrRepeats) {
    // With New York as the local zone, 02:00 to 02:59 on 10 March 2024 never happens locally and
    // 01:00 to 01:59 on 3 November happens twice. Read as UTC, each text must still give exactly
    // one instant.
    const Testing::TimeZoneScope zone("America/New_York");
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        // The hour New York's clocks skip in spring and repeat in autumn.
        {"2024-03-10 02:15:00.000", QDateTime(QDate(2024, 3, 10), QTime(2, 15), QTimeZone::utc())},
        {"2024-03-10 02:59:59", QDateTime(QDate(2024, 3, 10), QTime(2, 59, 59), QTimeZone::utc())},
        {"2024-03-10T02:00:00.500", QDateTime(QDate(2024, 3, 10), QTime(2, 0, 0, 500), QTimeZone::utc())},
        {"2024-03-10 02:30", QDateTime(QDate(2024, 3, 10), QTime(2, 30), QTimeZone::utc())},
        {"2024-11-03 01:30:00.000", QDateTime(QDate(2024, 11, 3), QTime(1, 30), QTimeZone::utc())},
        {"2024-03-10", QDateTime(QDate(2024, 3, 10), QTime(0, 0), QTimeZone::utc())},
        {"2024-03-10X02:15", QDateTime()},
        {"2024-03-10 25:00", QDateTime()},
        // The stored form at the edges of the calendar and the clock.
        {"2024-02-29 23:59:59.999", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), QTimeZone::utc())},
        {"2023-02-29 10:00:00.000", QDateTime()},
        {"2024-13-01 10:00:00", QDateTime()},
        {"2024-01-05 24:00:00.000", QDateTime()},
        {"2024-01-05 10:60:00", QDateTime()},
        {"2024-01-05 10:20:30.12x", QDateTime()},
        {"2024-01-05 10:20:3x", QDateTime()},
        {"20x4-01-05 10:20:30.120", QDateTime()},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        const auto read = DatabaseValue(QString::fromLatin1(testCase.text)).as<QDateTime>();
        // An invalid expected value marks a text that must be refused: a wrong separator, hour 25
        // or 24, minute 60, 29 February of the non-leap 2023, month 13, or a stray letter inside a
        // number.
        if (!testCase.expected.isValid()) {
            EXPECT_EQ(read, std::nullopt);
            continue;
        }
        if (!read) {
            ADD_FAILURE() << "not read";
            continue;
        }
        EXPECT_EQ(*read, testCase.expected);
        // The result carries offset zero, not the local zone's offset.
        EXPECT_EQ(read->offsetFromUtc(), 0);
        // Writing the read value back and reading it again gives the same instant.
        EXPECT_EQ(DatabaseValue(*read).as<QDateTime>(), testCase.expected);
    }
}

// A document holds the dates of the years 1 to 9999, all that the stored form's year
// holds: a date outside is stored as none and read as none, whether text or seconds.
TEST(DatabaseValue, DatesBeyondTheYears1To9999AreStoredAndReadAsNone) {
    // The last millisecond that a four-digit year holds is stored as text like any other date.
    const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc());
    EXPECT_EQ(DatabaseValue(last), DatabaseValue(QStringLiteral("9999-12-31 23:59:59.999")));
    // One millisecond later falls in the year 10000, so the value is stored as NULL.
    EXPECT_TRUE(DatabaseValue(last.addMSecs(1)).isNull());
    const QDateTime first(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(DatabaseValue(first), DatabaseValue(QStringLiteral("0001-01-01 00:00:00.000")));
    // One millisecond before the year 1 is likewise NULL.
    EXPECT_TRUE(DatabaseValue(first.addMSecs(-1)).isNull());
    // The last millisecond of 9999 in UTC is in the year 10000 an hour to the east.
    EXPECT_EQ(DatabaseValue(last.toOffsetFromUtc(3600)), DatabaseValue(last));
    // Numbers are read as seconds, with the fraction as milliseconds: this value reads as exactly
    // the last millisecond, and the next whole second reads as none.
    EXPECT_EQ(DatabaseValue(253402300799.999).as<QDateTime>(), last);
    EXPECT_EQ(DatabaseValue(253402300800.0).as<QDateTime>(), std::nullopt);
    EXPECT_EQ(DatabaseValue(std::int64_t{-62135596801}).as<QDateTime>(), std::nullopt);
    // A number of seconds far outside the range reads as none.
    EXPECT_EQ(DatabaseValue(1e300).as<QDateTime>(), std::nullopt);
    // A five-digit year in text is refused as well.
    EXPECT_EQ(DatabaseValue(QStringLiteral("10000-01-01 00:00:00.000")).as<QDateTime>(), std::nullopt);
}

TEST(Database, FetchValuesReadsTheFirstColumnOfEveryRow) {
    auto queue = makeQueue();
    queue->write([](Database& db) {
        // Three rows, the middle one with a NULL parentId.
        db.execute(
            QStringLiteral("INSERT INTO item (name, parentId) VALUES ('a', 1), ('b', NULL), ('c', 3)"));
    });
    EXPECT_EQ(queue->read([](Database& db) {
        return db.fetchValues<QString>(QStringLiteral("SELECT name FROM item ORDER BY id"));
    }),
              (std::vector<QString>{"a", "b", "c"}));
    // With an optional element type, a NULL becomes an empty entry in its place.
    EXPECT_EQ(queue->read([](Database& db) {
        return db.fetchValues<std::optional<int64_t>>(
            QStringLiteral("SELECT parentId FROM item ORDER BY id"));
    }),
              (std::vector<std::optional<int64_t>>{1, std::nullopt, 3}));
    // A plain int64 cannot hold the NULL, so the whole fetch throws instead of skipping the row.
    EXPECT_THROW(queue->read([](Database& db) {
        return db.fetchValues<int64_t>(QStringLiteral("SELECT parentId FROM item ORDER BY id"));
    }),
                 RowDecodingError);
}
