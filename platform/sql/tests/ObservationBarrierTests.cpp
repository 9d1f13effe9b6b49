#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/ValueObservation.h"
#include "platform/sql/testing/ObservationBarrier.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

using namespace Platform::Sql;

namespace {

// A database file with read connections, where the observations fetch beside the writer
// and deliver whenever their reader is done.
struct ReadersDatabase {
    QTemporaryDir folder;
    DatabaseQueue queue{folder.filePath(QStringLiteral("barrier.sqlite")), Configuration{.readerCount = 2}};

    ReadersDatabase() {
        queue.write([](Database& db) { db.execute(QStringLiteral("CREATE TABLE shot (name TEXT)")); });
    }
    void add(const QString& name) {
        queue.write([&](Database& db) { db.execute(QStringLiteral("INSERT INTO shot VALUES (?)"), {name}); });
    }
    int underWay() const { return queue.core()->fetchesUnderWay.load(); }
};

std::int64_t countShots(ReadOnlyDatabase db) {
    return fetchValue<std::int64_t>(db, QStringLiteral("SELECT count(*) FROM shot")).value_or(-1);
}

// A fetch that waits, on its reader, until the test lets it go.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
};

} // namespace

// A fetch counts as under way from the commit that asked for it until its value has
// reached the main thread, and the barrier returns only once it has.
TEST(ObservationBarrier, WaitsForAFetchToDeliverOnTheMainThread) {
    ReadersDatabase database;
    ASSERT_TRUE(database.queue.hasReaders());
    auto gate = std::make_shared<Gate>();
    auto held = std::make_shared<std::atomic<bool>>(false);
    std::optional<std::int64_t> shown;
    const DatabaseCancellable observation =
        ValueObservation<std::int64_t>([gate, held](ReadOnlyDatabase db) {
            const std::int64_t count = countShots(db);
            if (count > 0) {
                *held = true;
                gate->opened.wait();
            }
            return count;
        }).start(database.queue, [&](const std::int64_t& value) { shown = value; });
    ASSERT_TRUE(Testing::observationsSettle(database.queue));
    EXPECT_EQ(shown, 0);

    database.add(QStringLiteral("Hero"));
    ASSERT_TRUE(Testing::waitUntil([&] { return held->load(); }));
    QCoreApplication::processEvents();
    EXPECT_GT(database.underWay(), 0);
    EXPECT_EQ(shown, 0);
    gate->open.set_value();
    ASSERT_TRUE(Testing::observationsSettle(database.queue));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(database.underWay(), 0);
}

// A delivery that starts another observation (a view that follows what it was shown)
// keeps the barrier waiting for the second one's value too.
TEST(ObservationBarrier, WaitsForTheObservationsADeliveryStarts) {
    ReadersDatabase database;
    auto gate = std::make_shared<Gate>();
    auto held = std::make_shared<std::atomic<bool>>(false);
    std::optional<QString> last;
    DatabaseCancellable follower;
    bool following = false;
    const DatabaseCancellable observation =
        ValueObservation<std::int64_t>(countShots).start(database.queue, [&](const std::int64_t& count) {
            if (count == 0 || std::exchange(following, true)) {
                return;
            }
            follower = ValueObservation<QString>([gate, held](ReadOnlyDatabase db) {
                           *held = true;
                           gate->opened.wait();
                           return fetchValue<QString>(db, QStringLiteral("SELECT max(name) FROM shot"))
                               .value_or(QString());
                       }).start(database.queue, [&](const QString& name) { last = name; });
        });
    ASSERT_TRUE(Testing::observationsSettle(database.queue));
    database.add(QStringLiteral("Detail"));
    ASSERT_TRUE(Testing::waitUntil([&] { return held->load(); }));
    EXPECT_GT(database.underWay(), 0);
    gate->open.set_value();
    ASSERT_TRUE(Testing::observationsSettle(database.queue));
    EXPECT_EQ(last, QStringLiteral("Detail"));
}
