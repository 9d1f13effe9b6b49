#include "app/document/DocumentEdits.h"
#include "app/document/SessionWorker.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/Record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using Keelstone::DocumentSettings;
using Keelstone::MatchingPattern;
using Platform::Sql::Database;

// Spins the main thread until `done` holds; fails the test after ten seconds.
template <typename Done>
void spinUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(done());
}

std::int64_t addShot(SessionWorker& worker, const QString& name) {
    return worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"), {name});
        return db.lastInsertedRowID();
    });
}

class DocumentEditsTest : public ::testing::Test {
protected:
    SessionWorker m_worker{false};
    DocumentEdits m_edits{&m_worker.dbQueue()};
};

TEST(DocumentEditsWithoutDatabase, EveryEditReturnsItsFailureInsteadOfThrowing) {
    const DocumentEdits edits(nullptr);
    const std::pair<const char*, std::function<EditOutcome()>> cases[] = {
        {"commitText",
         [&] { return edits.commitText([](Database&) { return std::optional<QString>(); }).outcome; }},
        {"addPattern", [&] { return edits.addPattern().outcome; }},
        {"duplicatePattern", [&] { return edits.duplicatePattern(1).outcome; }},
        {"capturePattern", [&] { return edits.capturePattern().outcome; }},
        {"updatePatternText", [&] { return edits.updatePatternText(1, QStringLiteral("x")); }},
        {"applyCapturePreset", [&] { return edits.applyCapturePreset(QStringLiteral("x")); }},
        {"applyOutputPreset",
         [&] { return edits.applyOutputPreset(MatchingPattern{}, QStringLiteral("x")); }},
        {"changeSettings", [&] { return edits.changeSettings([](DocumentSettings&) {}); }},
        {"setFolder",
         [&] { return edits.setFolder(&DocumentSettings::outputFolder, std::nullopt, std::nullopt); }},
        {"saveImportedShots", [&] { return edits.saveImportedShots({}, 0, std::nullopt).outcome; }},
        {"shots", [&] { return edits.shots({1}).outcome; }},
        {"deletePattern",
         [&] {
             EditOutcome outcome;
             edits.deletePattern(1, [&](EditOutcome delivered) { outcome = delivered; });
             return outcome;
         }},
        {"trimWhitespaceOfAllPatterns",
         [&] {
             EditOutcome outcome;
             edits.trimWhitespaceOfAllPatterns([&](EditOutcome delivered) { outcome = delivered; });
             return outcome;
         }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        EditOutcome outcome;
        EXPECT_NO_THROW(outcome = edit());
        EXPECT_TRUE(outcome.failed());
    }
}

TEST_F(DocumentEditsTest, ShotsReadsTheAskedIdsOnly) {
    const std::int64_t hero = addShot(m_worker, QStringLiteral("Hero"));
    addShot(m_worker, QStringLiteral("Detail"));
    const std::int64_t back = addShot(m_worker, QStringLiteral("Back"));

    const auto shots = m_edits.shots({hero, back, back + 100});
    ASSERT_FALSE(shots.failed());
    QStringList names;
    for (const auto& shot : *shots.value)
        names << shot.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Back"), QStringLiteral("Hero")}));

    const auto none = m_edits.shots({});
    ASSERT_FALSE(none.failed());
    EXPECT_TRUE(none.value->empty());
}

TEST_F(DocumentEditsTest, AFailedWriteRollsBackAndKeepsTheDatabaseError) {
    const auto failed = m_edits.commitText([](Database& db) -> std::optional<QString> {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Half', 0)"));
        db.execute(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        return QStringLiteral("never");
    });
    ASSERT_TRUE(failed.failed());
    // The text field's alert reads the SQLite code from the error as thrown.
    EXPECT_THROW(std::rethrow_exception(failed.outcome.error), Platform::Sql::DatabaseError);
    EXPECT_TRUE(m_edits.shots({1}).value->empty());

    const EditOutcome settings = m_edits.changeSettings([](DocumentSettings& stored) {
        stored.testFolderName = QStringLiteral("Lost");
        throw std::runtime_error("refused");
    });
    EXPECT_TRUE(settings.failed());
    const auto stored =
        m_worker.dbQueue().read([](Database& db) { return DocumentSettings::fetchOrDefault(db); });
    EXPECT_NE(stored.testFolderName, std::optional<QString>(QStringLiteral("Lost")));
}

TEST_F(DocumentEditsTest, PatternsAddedDuplicatedAndDeletedLaterThroughTheDoor) {
    const auto added = m_edits.addPattern();
    ASSERT_FALSE(added.failed());
    const auto copy = m_edits.duplicatePattern(*added.value->id);
    ASSERT_FALSE(copy.failed());
    EXPECT_NE(copy.value->id, added.value->id);

    std::optional<EditOutcome> deleted;
    m_edits.deletePattern(*copy.value->id, [&](EditOutcome outcome) { deleted = outcome; });
    spinUntil([&] { return deleted.has_value(); });
    EXPECT_FALSE(deleted->failed());

    std::optional<EditResult<std::vector<MatchingPattern>>> patterns;
    m_edits.outputPatternsInRowOrder(
        [&](EditResult<std::vector<MatchingPattern>> result) { patterns = result; });
    spinUntil([&] { return patterns.has_value(); });
    ASSERT_FALSE(patterns->failed());
    std::vector<std::optional<std::int64_t>> ids;
    for (const auto& pattern : *patterns->value)
        ids.push_back(pattern.id);
    EXPECT_NE(std::find(ids.begin(), ids.end(), added.value->id), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), copy.value->id), ids.end());
}

// Saving the capture pattern as a preset reads it; in a document that has none the read
// cannot store the default one, and fails, storing nothing.
TEST_F(DocumentEditsTest, ADocumentWithoutCapturePatternFailsTheReadAndStoresNothing) {
    m_worker.dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 0")); });
    const EditResult<MatchingPattern> read = m_edits.capturePattern();
    EXPECT_TRUE(read.outcome.failed());
    EXPECT_FALSE(read.value);
    EXPECT_EQ(m_worker.dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(
            QStringLiteral("SELECT count(*) FROM matchingPattern WHERE isOutput = 0"));
    }),
              0);
}

// A shot's context menu reads the selected shots as it opens: the window does not wait
// behind a long write (a shot-folder rebuild on a slow share), it reads the last commit.
TEST_F(DocumentEditsTest, ReadsForAMenuDoNotWaitBehindAWrite) {
    const std::int64_t id = addShot(m_worker, QStringLiteral("Hero"));
    std::promise<void> holding;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    m_worker.dbQueue().asyncWrite<void>(
        [&holding, released](Database& db) {
            db.execute(QStringLiteral("UPDATE shotlist SET name = 'Renamed'"));
            holding.set_value();
            released.wait();
        },
        {});
    holding.get_future().wait();
    auto read = std::async(std::launch::async, [&] { return m_edits.shots({id}); });
    const bool readWhileWriting = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(readWhileWriting);
    const EditResult<std::vector<Keelstone::Shot>> shots = read.get();
    ASSERT_TRUE(shots.value);
    ASSERT_EQ(shots.value->size(), 1U);
    EXPECT_EQ(shots.value->front().name, QStringLiteral("Hero"));
}

} // namespace
