/*
 * Tests for commit observers, value observations and row change following on a DatabaseQueue. Each
 * test builds an in-memory queue with a shot table, a file table whose rows go with their shot, an
 * unrelated table and a view over both. Writes then go through the queue, and the test checks what
 * observers and observations were handed. Testing::waitUntil waits for a value that should come,
 * and settle stands in for the wait when a value should not come, so a refetch that never happens
 * is caught by its count.
 */
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/ValueObservation.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace Platform::Sql;

namespace {

// file.shotId cascades on delete, so removing a shot also removes its files and reports both
// tables. Nothing observes other; writes to it stand for commits an observation must ignore. The
// view's left join gives a shot with no files a count of 0.
std::unique_ptr<DatabaseQueue> makeQueue() {
    auto queue = DatabaseQueue::inMemory();
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("CREATE TABLE shot (id INTEGER PRIMARY KEY, name TEXT);"
                           "CREATE TABLE file (id INTEGER PRIMARY KEY, shotId INTEGER "
                           "REFERENCES shot(id) ON DELETE CASCADE);"
                           "CREATE TABLE other (x);"
                           "CREATE VIEW shotFiles AS SELECT shot.name, count(file.id) AS files FROM shot "
                           "LEFT JOIN file ON file.shotId = shot.id GROUP BY shot.id"));
    });
    return queue;
}

// Lets every queued task and main-thread delivery finish.
void settle(DatabaseQueue& queue) {
    // An empty read is queued behind the tasks earlier writes asked for.
    queue.read([](Database&) {});
    // Two rounds of events, so that a delivery posted while the first round runs is handled by the
    // second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// Three writes commit and one rolls back, so exactly three calls are expected, each with the
// tables its commit touched.
TEST(CommitObserver, IsCalledAfterCommitsWithTheChangedTablesAndNotAfterRollbacks) {
    auto queue = makeQueue();
    std::vector<TableSet> commits;
    queue->writeWithoutTransaction([&](Database& db) {
        // The observer is added outside a transaction and stays for every later write on this
        // queue.
        db.addCommitObserver([&](Database&, const TableSet& tables) { commits.push_back(tables); });
    });
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO shot (id, name) VALUES (1, 'a')")); });
    EXPECT_THROW(queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO other VALUES (1)"));
        // Throwing from the write block rolls its transaction back; the insert into other never
        // commits, so other never appears in commits.
        throw std::runtime_error("undo");
    }),
                 std::runtime_error);
    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO file (shotId) VALUES (1)")); });
    // Deleting shot 1 cascades to the file that names it, so this one commit touches both tables.
    queue->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM shot")); });
    // A read commits nothing and adds no call.
    queue->read([](Database& db) { db.fetchAll(QStringLiteral("SELECT * FROM shot")); });
    ASSERT_EQ(commits.size(), 3U);
    EXPECT_EQ(commits[0], TableSet{QStringLiteral("shot")});
    EXPECT_EQ(commits[1], TableSet{QStringLiteral("file")});
    EXPECT_EQ(commits[2], (TableSet{QStringLiteral("shot"), QStringLiteral("file")}));
}

// The fetch reads only shot: one fetch at start, none for a commit to other, one more for a commit
// to shot, none after cancel.
TEST(ValueObservation, RefetchesOnceAfterACommitThatTouchesItsTablesOnly) {
    auto queue = makeQueue();
    std::atomic<int> fetches = 0;
    std::vector<int64_t> values;
    ValueObservation<int64_t> observation([&](ReadOnlyDatabase db) {
        ++fetches;
        return fetchValue<int64_t>(db, QStringLiteral("SELECT count(*) FROM shot")).value_or(-1);
    });
    auto cancellable = observation.start(*queue, [&](const int64_t& value) {
        EXPECT_TRUE(Platform::isMainThread());
        values.push_back(value);
    });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 1; }));
    EXPECT_EQ(values, std::vector<int64_t>{0});

    // other is not read by the fetch, so settle must leave fetches at 1.
    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO other VALUES (1)")); });
    settle(*queue);
    EXPECT_EQ(fetches, 1);

    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO shot (name) VALUES ('a')")); });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 2; }));
    // Settled after the second value so that a second refetch for the same commit would show in
    // fetches.
    settle(*queue);
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(values.back(), 1);

    // After cancel a commit to shot delivers nothing, so values stays at two.
    cancellable.cancel();
    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO shot (name) VALUES ('b')")); });
    settle(*queue);
    EXPECT_EQ(values.size(), 2U);
}

// The fetch reads only the view, yet a commit to file must refetch: the view counts as reading
// shot and file.
TEST(ValueObservation, ViewsAreResolvedToTheirTables) {
    auto queue = makeQueue();
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO shot (id, name) VALUES (1, 'a')")); });
    std::vector<int64_t> values;
    ValueObservation<int64_t> observation([](ReadOnlyDatabase db) {
        return fetchValue<int64_t>(db, QStringLiteral("SELECT files FROM shotFiles")).value_or(-1);
    });
    auto cancellable = observation.start(*queue, [&](const int64_t& value) { values.push_back(value); });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 1; }));
    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO file (shotId) VALUES (1)")); });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 2; }));
    EXPECT_EQ(values, (std::vector<int64_t>{0, 1}));
    // A cascade seen through the view: deleting the shot empties the view.
    queue->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM shot")); });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 3; }));
    // With its only shot deleted the view has no rows, fetchValue yields no value, and value_or
    // gives -1.
    EXPECT_EQ(values.back(), -1);
}

// The table does not exist, so the fetch throws; the error handler gets it and the value handler,
// which fails the test if called, never runs.
TEST(ValueObservation, FetchErrorsGoToTheErrorHandler) {
    auto queue = makeQueue();
    std::exception_ptr failure;
    ValueObservation<int64_t> observation([](ReadOnlyDatabase db) {
        return fetchValue<int64_t>(db, QStringLiteral("SELECT count(*) FROM missing")).value_or(-1);
    });
    auto cancellable = observation.start(
        *queue, [](const int64_t&) { FAIL(); }, [&](std::exception_ptr error) { failure = error; });
    ASSERT_TRUE(Testing::waitUntil([&] { return failure != nullptr; }));
    EXPECT_THROW(std::rethrow_exception(failure), DatabaseError);
}

TEST(ValueObservation, OutlivingItsQueueIsHarmless) {
    auto queue = makeQueue();
    std::vector<int64_t> values;
    ValueObservation<int64_t> observation([](ReadOnlyDatabase db) {
        return fetchValue<int64_t>(db, QStringLiteral("SELECT count(*) FROM shot")).value_or(-1);
    });
    auto cancellable = observation.start(*queue, [&](const int64_t& value) { values.push_back(value); });
    // The queue is destroyed while the observation is still started; cancel and event processing
    // must still run without harm.
    queue.reset();
    cancellable.cancel();
    QCoreApplication::processEvents();
    // The first fetch may or may not have delivered before the reset, so at most one value is
    // allowed.
    EXPECT_LE(values.size(), 1U);
}

TEST(ValueObservation, ImmediateSchedulingDeliversTheFirstValueBeforeStartReturns) {
    auto queue = makeQueue();
    std::vector<int64_t> values;
    ValueObservation<int64_t> observation([](ReadOnlyDatabase db) {
        return fetchValue<int64_t>(db, QStringLiteral("SELECT count(*) FROM shot")).value_or(-1);
    });
    auto cancellable = observation.start(
        *queue, [&](const int64_t& value) { values.push_back(value); }, {},
        ValueObservation<int64_t>::Scheduling::immediate);
    // Checked without any wait: with immediate scheduling the first value is already in values
    // when start returns.
    EXPECT_EQ(values, std::vector<int64_t>{0});
    queue->write([](Database& db) { db.execute(QStringLiteral("INSERT INTO shot (name) VALUES ('a')")); });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 2; }));
    EXPECT_EQ(values.back(), 1);
}

// A value handed over whole reaches the main thread without a copy, the first one as
// later ones, and one still held stays as it was when the next arrives.
TEST(ValueObservation, SharedValuesArriveUncopied) {
    // Static so the local struct's copy constructor can count into it; reset for each scheduling.
    static std::atomic<int> copies = 0;
    struct Counted {
        std::int64_t shots = 0;
        Counted() = default;
        explicit Counted(std::int64_t count)
            : shots(count) {}
        Counted(const Counted& other)
            : shots(other.shots) {
            ++copies;
        }
        Counted(Counted&&) noexcept = default;
        // Copy assignment is deleted so any copy can only come through the counted constructor.
        Counted& operator=(const Counted&) = delete;
        Counted& operator=(Counted&&) noexcept = default;
    };
    using Scheduling = ValueObservation<Counted>::Scheduling;
    // Both schedulings are checked, since the first value reaches the handler another way with
    // immediate.
    for (const Scheduling scheduling : {Scheduling::async, Scheduling::immediate}) {
        SCOPED_TRACE(int(scheduling));
        copies = 0;
        auto queue = makeQueue();
        std::vector<std::shared_ptr<const Counted>> values;
        ValueObservation<Counted> observation([](ReadOnlyDatabase db) {
            return Counted(
                fetchValue<std::int64_t>(db, QStringLiteral("SELECT count(*) FROM shot")).value_or(-1));
        });
        // startSharing hands each value as a shared pointer to const; values keeps them all, so
        // the first is still held when the second arrives.
        auto cancellable = observation.startSharing(
            *queue, [&](const std::shared_ptr<const Counted>& value) { values.push_back(value); }, {},
            scheduling);
        ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 1; }));
        queue->write(
            [](Database& db) { db.execute(QStringLiteral("INSERT INTO shot (name) VALUES ('a')")); });
        ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 2; }));
        // The held first value still shows 0 after the second, counted 1, has come.
        EXPECT_EQ(values[0]->shots, 0);
        EXPECT_EQ(values[1]->shots, 1);
        // Neither value was copied on its way from the fetch to the handler.
        EXPECT_EQ(copies, 0);
    }
}

// A statement prepared before the observation started still counts its tables.
TEST(ValueObservation, CachedStatementsReportTheTablesTheyRead) {
    auto queue = makeQueue();
    const QString sql = QStringLiteral("SELECT count(*) FROM file");
    // The statement is prepared and cached here, before any observation exists.
    queue->read([&](Database& db) { fetchOne(ReadOnlyDatabase(db), sql); });
    std::vector<int64_t> values;
    ValueObservation<int64_t> observation(
        [&](ReadOnlyDatabase db) { return fetchOne(db, sql)->get<int64_t>(0); });
    auto cancellable = observation.start(*queue, [&](const int64_t& value) { values.push_back(value); });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 1; }));
    queue->write([](Database& db) {
        db.execute(QStringLiteral(
            "INSERT INTO shot (id, name) VALUES (1, 'a'); INSERT INTO file (shotId) VALUES (1)"));
    });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 2; }));
    EXPECT_EQ(values.back(), 1);
}

// A long followed text is not copied into the changes, at any write of its row; they tell
// only whether it changed, while a short one comes as it is.
TEST(RowChangeFollowing, ALongTextIsToldByWhetherItChangedNotCopied) {
    auto queue = makeQueue();
    std::vector<RowChanges> commits;
    const QString longName = QStringLiteral("Long name ").repeated(100000);
    queue->write([&](Database& db) {
        // Only shot's name column is followed; each write below commits on its own, giving one
        // commit per write.
        db.followRowChanges({QStringLiteral("shot"), {QStringLiteral("name")}});
        db.addCommitObserver([&](Database& committed, const TableSet&) {
            commits.push_back(committed.committedRowChanges());
        });
    });
    const char* const writes[] = {
        "INSERT INTO shot (id, name) VALUES (1, ?)",       "UPDATE shot SET name = name WHERE id = 1",
        "UPDATE shot SET name = name || '!' WHERE id = 1", "UPDATE shot SET name = 'Short' WHERE id = 1",
        "UPDATE shot SET name = ? WHERE id = 1",           "DELETE FROM shot WHERE id = 1",
    };
    for (const char* write : writes) {
        queue->write([&](Database& db) {
            const QString sql = QString::fromLatin1(write);
            // Only the two statements with a placeholder bind the long text: the insert and the
            // write that sets it back.
            db.execute(sql, sql.contains(u'?') ? StatementArguments{longName} : StatementArguments{});
        });
    }
    ASSERT_EQ(commits.size(), std::size(writes));
    std::vector<const RowChange*> changes;
    for (const RowChanges& commit : commits) {
        ASSERT_EQ(commit.changes.size(), 1u);
        changes.push_back(&commit.changes.front());
        for (const auto& value : {changes.back()->valueBefore(QStringLiteral("name")),
                                  changes.back()->valueAfter(QStringLiteral("name"))}) {
            // No recorded value, before or after, is the long text or the long text with '!': it
            // is never copied into the changes.
            EXPECT_NE(value, DatabaseValue(longName));
            EXPECT_NE(value, DatabaseValue(longName + u'!'));
        }
    }
    const auto name = [](const RowChange* change) {
        return std::make_pair(change->valueBefore(QStringLiteral("name")),
                              change->valueAfter(QStringLiteral("name")));
    };
    // changes[1] writes the same text back: before and after compare equal.
    EXPECT_EQ(name(changes[1]).first, name(changes[1]).second);
    EXPECT_NE(name(changes[2]).first, name(changes[2]).second);
    EXPECT_NE(name(changes[3]).first, name(changes[3]).second);
    // changes[3] goes from long to short: the short value comes as it is.
    EXPECT_EQ(name(changes[3]).second, DatabaseValue(QStringLiteral("Short")));
    // changes[4] goes back from short to long: the short value before is kept, the long one after
    // differs from it.
    EXPECT_EQ(name(changes[4]).first, DatabaseValue(QStringLiteral("Short")));
    EXPECT_NE(name(changes[4]).first, name(changes[4]).second);
    EXPECT_EQ(changes[5]->kind, RowChange::Kind::remove);
}

// A commit tells its followers each changed row with the followed columns before and
// after, cascades included; a rolled back transaction tells nothing, and past the
// limit the changes are marked incomplete instead of recorded.
TEST(RowChangeFollowing, CommitsTellTheRowsTheyChangedWithTheirValues) {
    auto queue = makeQueue();
    std::vector<RowChanges> commits;
    queue->write([&](Database& db) {
        // file follows shotId; shot is followed with no columns, so its changes carry rows but no
        // values.
        db.followRowChanges({QStringLiteral("file"), {QStringLiteral("shotId")}});
        db.followRowChanges({QStringLiteral("shot"), {}});
        db.addCommitObserver([&](Database& committed, const TableSet&) {
            commits.push_back(committed.committedRowChanges());
        });
        // Following a column the table does not have throws.
        EXPECT_THROW(db.followRowChanges({QStringLiteral("file"), {QStringLiteral("missing")}}),
                     DatabaseError);
    });
    // Drops anything recorded for the setup write's own commit, so commits holds only the writes
    // below.
    commits.clear();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shot (id, name) VALUES (1, 'A'), (2, 'B')"));
        db.execute(QStringLiteral("INSERT INTO file (id, shotId) VALUES (10, 1)"));
        db.execute(QStringLiteral("UPDATE file SET shotId = 2 WHERE id = 10"));
        // other is not followed, so this insert adds no change to the four expected.
        db.execute(QStringLiteral("INSERT INTO other VALUES (1)"));
    });
    EXPECT_ANY_THROW(queue->write([](Database& db) {
        db.execute(QStringLiteral("UPDATE file SET shotId = 1"));
        // The failing statement makes the write throw and roll back, so the update of file is
        // never told.
        db.execute(QStringLiteral("SELECT no_such_function()"));
    }));
    queue->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM shot WHERE id = 2")); });
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO file (shotId) SELECT 1 FROM n"),
            {std::int64_t(Database::rowChangeLimit) + 1});
    });

    ASSERT_EQ(commits.size(), 3u);
    const auto& changes = commits[0].changes;
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_TRUE(commits[0].complete);
    EXPECT_EQ(changes[0].table, QStringLiteral("shot"));
    EXPECT_EQ(changes[0].kind, RowChange::Kind::insert);
    // The second change is shot row 2, from the same two-row insert.
    EXPECT_EQ(changes[1].rowID, 2);
    EXPECT_EQ(changes[2].table, QStringLiteral("file"));
    EXPECT_EQ(changes[2].valueAfter(QStringLiteral("shotId")), DatabaseValue(std::int64_t{1}));
    // An inserted row has no value before.
    EXPECT_EQ(changes[2].valueBefore(QStringLiteral("shotId")), std::nullopt);
    EXPECT_EQ(changes[3].kind, RowChange::Kind::update);
    // The column is looked up in another case and still found.
    EXPECT_EQ(changes[3].valueBefore(QStringLiteral("SHOTID")), DatabaseValue(std::int64_t{1}));
    EXPECT_EQ(changes[3].valueAfter(QStringLiteral("shotId")), DatabaseValue(std::int64_t{2}));

    // The shot and, by its cascade, its file.
    const auto& removed = commits[1].changes;
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_TRUE(std::all_of(removed.begin(), removed.end(),
                            [](const RowChange& change) { return change.kind == RowChange::Kind::remove; }));
    const auto file = std::find_if(removed.begin(), removed.end(), [](const RowChange& change) {
        return change.table == QLatin1String("file");
    });
    ASSERT_NE(file, removed.end());
    EXPECT_EQ(file->rowID, 10);
    // The file row is reported with the shotId it held when it was removed, 2 after the update.
    EXPECT_EQ(file->valueBefore(QStringLiteral("shotId")), DatabaseValue(std::int64_t{2}));

    EXPECT_FALSE(commits[2].complete);
    EXPECT_TRUE(commits[2].changes.empty());
}
