/*
 * Tests the shared menu bar provider, which keeps shot counts per document identifier and emits
 * shotCountsChanged when they change. Workers publish their counts through observeShotlistCounts
 * from the database queue to the main thread, so cases wait for results with waitUntil; other
 * cases call the provider's update and set methods directly. The provider is reached through
 * shared() and only on the main thread.
 */
#include "app/document/MenubarProvider.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/TestEnvironment.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using DocumentTesting::drainMainThread;
using Keelstone::ShotlistCounts;
using Platform::Sql::Database;

// status is written as given, so a case can choose any status value.
void addShot(SessionWorker& worker, const QString& name, int status) {
    worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, ?)"), {name, status});
    });
}

std::int64_t total(const QUuid& document) {
    Platform::assertMainThread();
    const auto counts = MenubarProvider::shared().shotCounts(document);
    // -1 marks a document with no published counts, kept apart from a real total of 0.
    return counts ? counts->shotTotal : -1;
}

TEST(MenubarProviderTest, TwoDocumentsPublishUnderTheirOwnIdentifiers) {
    Platform::assertMainThread();
    SessionWorker first(false);
    SessionWorker second(false);
    // Nothing is published for a worker before it starts observing.
    EXPECT_FALSE(MenubarProvider::shared().shotCounts(first.uuid())) << "nothing before the first counts";
    addShot(first, QStringLiteral("A"), 0);
    Platform::assertMainThread();
    first.observeShotlistCounts();
    second.observeShotlistCounts();
    // Waits until both documents have an entry, whatever order they arrive in.
    ASSERT_TRUE(Testing::waitUntil(
        [&] {
            Platform::assertMainThread();
            return MenubarProvider::shared().shotCounts().size() == 2;
        },
        30000));
    EXPECT_EQ(total(first.uuid()), 1) << "the first counts arrive before any change";
    EXPECT_EQ(total(second.uuid()), 0);

    addShot(second, QStringLiteral("B"), 1);
    // A second shot with another status; the wait below expects the second document's counts to
    // include both new shots.
    addShot(second, QStringLiteral("C"), 1025);
    EXPECT_TRUE(Testing::waitUntil(
        [&] {
            Platform::assertMainThread();
            return MenubarProvider::shared().shotCounts(second.uuid()) == ShotlistCounts(1, 0, 1, 0, 0, 1);
        },
        30000));
    // The first document's counts are untouched by the second's changes.
    EXPECT_EQ(total(first.uuid()), 1);
}

TEST(MenubarProviderTest, EveryUpdateNotifiesAndAnEqualMapDoesNot) {
    Platform::assertMainThread();
    auto& provider = MenubarProvider::shared();
    const QUuid document = QUuid::createUuid();
    QSignalSpy spy(&provider, &MenubarProvider::shotCountsChanged);
    const Platform::LogCapture log(QStringLiteral("Tessery"));
    const ShotlistCounts counts(3, 1, 1, 1, 0, 0);
    // Sending equal counts twice still notifies and logs twice; only setShotCounts with an equal
    // map stays silent.
    provider.updateShotCounts(counts, document);
    provider.updateShotCounts(counts, document);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(log.messages().count(QStringLiteral("Received updated shot counts")), 2);
    provider.setShotCounts(provider.shotCounts());
    EXPECT_EQ(spy.count(), 2);
    // Clearing the map is a change, so it notifies and the document has no counts left.
    provider.setShotCounts({});
    EXPECT_EQ(spy.count(), 3);
    EXPECT_FALSE(provider.shotCounts(document));
}

// After one failed fetch the observation stops: restoring the column and adding a shot publishes
// nothing more.
TEST(MenubarProviderTest, AFailingObservationLogsOnceAndPublishesNothingMore) {
    SessionWorker worker(false);
    Platform::assertMainThread();
    worker.observeShotlistCounts();
    ASSERT_TRUE(Testing::waitUntil([&] { return total(worker.uuid()) == 0; }, 30000));
    const Platform::LogCapture log(QStringLiteral("Tessery"));
    // The counts read the statuses: without that column every fetch fails.
    worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("DROP VIEW shotlistCounts"));
        db.execute(QStringLiteral("DROP VIEW shotlistOverview"));
        // Renaming status breaks the counts query; the views that read it are dropped first.
        db.execute(QStringLiteral("ALTER TABLE shotlist RENAME COLUMN status TO formerStatus"));
        db.execute(QStringLiteral("INSERT INTO shotlist (name, formerStatus) VALUES ('A', 0)"));
    });
    const auto failures = [&] {
        return log.messages()
            .filter(QStringLiteral("Encountered error while observing shotlist counts: "))
            .size();
    };
    // Exactly one error line, once the insert triggers a fetch.
    ASSERT_TRUE(Testing::waitUntil([&] { return failures() == 1; }, 30000));
    worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("ALTER TABLE shotlist RENAME COLUMN formerStatus TO status"));
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('B', 0)"));
    });
    // A fetch would run on the queue and deliver on the main thread: let both drain.
    worker.dbQueue().read([](Database&) {});
    drainMainThread();
    EXPECT_EQ(failures(), 1);
    // The total stays at its last published 0, although a shot was added.
    EXPECT_EQ(total(worker.uuid()), 0);
    EXPECT_FALSE(log.messages().contains(QStringLiteral("Publishing updated shot counts")));
}

} // namespace
