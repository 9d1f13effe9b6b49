/*
 * Checks that a database commit marks as edited only the document whose database committed. It
 * also checks that some writes mark nothing: writes to the shot folder cache and sidebar group
 * tables, rolled-back transactions, and commits after the document closed. The fixture opens two
 * seeded documents and clears their change counts, so any later mark comes from the test's own
 * write.
 */
#include "app/document/DocumentObserver.h"
#include "app/document/ShotlistDocument.h"
#include "app/document/tests/DocumentFixtures.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using namespace DocumentTesting;
using Platform::Sql::Database;

void write(Platform::Document* document, const QString& sql) {
    // An exception thrown inside the closure comes out of write, which the rollback test relies
    // on.
    shotlist(document).worker()->dbQueue().write([&](Database& db) { db.execute(sql); });
}

class DocumentObserverTest : public ::testing::Test {
protected:
    // Two documents with no edits pending; the second is in front.
    void SetUp() override {
        background = newSeededDocument(*controller);
        front = newSeededDocument(*controller);
        // Drained before clearing, so edited marks queued while seeding arrive first and are then
        // cleared instead of turning up later.
        drainMainThread();
        for (Platform::Document* document : {background, front}) {
            document->updateChangeCount(Platform::ChangeKind::cleared);
        }
        // The newest document becomes current, so the second one is in front.
        ASSERT_EQ(controller->currentDocument(), front);
    }

    SharedController controller;
    Platform::Document* background = nullptr;
    Platform::Document* front = nullptr;
};

TEST_F(DocumentObserverTest, ACommitMarksTheDocumentWhoseDatabaseCommitted) {
    write(background, QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Background', 0)"));
    ASSERT_TRUE(Testing::waitUntil([&] { return background->isEdited(); }, 30000));
    // After the background mark, the drain lets any stray mark for front arrive before front is
    // checked.
    drainMainThread();
    EXPECT_FALSE(front->isEdited());
    EXPECT_EQ(controller->currentDocument(), front);

    write(front, QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Front', 0)"));
    EXPECT_TRUE(Testing::waitUntil([&] { return front->isEdited(); }, 30000));
}

TEST_F(DocumentObserverTest, ChangesOfTheShotFolderCacheTheSidebarsGroupsOrRollbacksMarkNothing) {
    write(background, QStringLiteral("INSERT INTO shotURL (shotlistID, path) VALUES (1, '/tmp/Shot 1/')"));
    write(background, QStringLiteral("INSERT INTO sidebarGroupState (groupPath, state) VALUES ('/A', 1)"));
    write(background, QStringLiteral("UPDATE sidebarGroupState SET state = 0"));
    // Throwing abandons the transaction, so the insert is rolled back and must mark nothing.
    EXPECT_THROW(shotlist(background).worker()->dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Rolled back', 0)"));
        throw std::runtime_error("abandoned");
    }),
                 std::runtime_error);
    drainMainThread();
    EXPECT_FALSE(background->isEdited());
    EXPECT_FALSE(front->isEdited());
}

TEST_F(DocumentObserverTest, ACommitAfterItsDocumentClosedMarksNothing) {
    // The worker is fetched before the discard so its queue can still be written once the document
    // is closed.
    const auto worker = shotlist(background).worker();
    controller->discard(*background);
    worker->dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Late', 0)"));
    });
    drainMainThread();
    EXPECT_FALSE(front->isEdited());
}

} // namespace
