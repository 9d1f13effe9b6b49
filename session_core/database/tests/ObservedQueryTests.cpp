#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/ValueObservation.h"
#include "platform/testing/TestEnvironment.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>

using namespace Platform::Sql;
using namespace KeelstoneTesting;

// The sidebar's counts read the shotlistCounts view, which reads shotlistOverview,
// which reads shotlist and captureFile: a commit to either refetches, a commit to
// any other table does not.
TEST(ObservedQuery, CountsViewRefetchesOnceAfterACommitTouchingItsTables) {
    auto queue = preparedDocument();
    std::atomic<int> fetches = 0;
    std::vector<QString> values;
    ValueObservation<QString> counts([&](ReadOnlyDatabase db) {
        ++fetches;
        const auto row = fetchOne(db, QStringLiteral("SELECT * FROM shotlistCounts"));
        return QStringLiteral("%1/%2")
            .arg(row->get<int64_t>(u"shotTotal"))
            .arg(row->get<int64_t>(u"droppedCount"));
    });
    auto cancellable = counts.start(*queue, [&](const QString& value) { values.push_back(value); });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 1; }));
    EXPECT_EQ(values.back(), QStringLiteral("0/0"));

    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern) VALUES ('Capture', 'x')"));
        db.execute(QStringLiteral("INSERT INTO shotURL (shotlistID, path) VALUES (1, '/a/')"));
    });
    queue->read([](Database&) {});
    QCoreApplication::processEvents();
    EXPECT_EQ(fetches, 1);

    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Look 1', 0), ('Look 2', 1025)"));
    });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 2; }));
    queue->read([](Database&) {});
    QCoreApplication::processEvents();
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(values.back(), QStringLiteral("1/1"));

    // A capture file's cascade delete through the shot reaches the view's tables too.
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("DELETE FROM shotlist WHERE status >= 1024")); });
    ASSERT_TRUE(Testing::waitUntil([&] { return values.size() == 3; }));
    EXPECT_EQ(values.back(), QStringLiteral("1/0"));
}

// The document's edited mark hangs on a commit observer installed by the caller's
// extra step: called after commits, not after rollbacks.
TEST(ObservedQuery, CommitObserverFromTheExtraStepSeesCommitsOnly) {
    int commits = 0;
    auto queue = std::make_unique<DatabaseQueue>(
        QStringLiteral(":memory:"), Keelstone::SessionRepository::configuration(false, [&](Database& db) {
            db.addCommitObserver([&](Database&, const TableSet&) { ++commits; });
        }));
    Keelstone::SessionRepository(*queue).prepare();
    const int afterPrepare = commits;
    queue->write(
        [](Database& db) { db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('a')")); });
    EXPECT_EQ(commits, afterPrepare + 1);
    EXPECT_THROW(queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('b')"));
        db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('a')"));
    }),
                 DatabaseError);
    queue->read([](Database& db) { db.fetchAll(QStringLiteral("SELECT * FROM shotlistOverview")); });
    EXPECT_EQ(commits, afterPrepare + 1);
}
