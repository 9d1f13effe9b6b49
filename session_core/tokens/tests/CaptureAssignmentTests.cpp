/*
 * Checks that capture files in a temporary document are assigned to shots by capture patterns.
 * Each test seeds shots and unassigned files, runs assignment for every shot in name order, then
 * reads back each file's shot name and compares the whole map. The cases cover the folder and
 * counter rules of the default pattern, shot names full of expression characters, the order in
 * which shots claim files, and a flat pattern with a named counter.
 */
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/CaptureAssignment.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Keelstone;
using namespace Platform::Sql;

namespace {

// Only the name and nickname vary between tests; a nickname changes the order in which shots claim
// files.
struct ShotSeed {
    QString name;
    std::optional<QString> nickname;
};

// A document file in a private folder, prepared as the application prepares one, with the
// given shots and capture files (all unassigned).
class CaptureAssignment : public ::testing::Test {
protected:
    void SetUp() override {
        // The assertion stops the test when the temporary folder could not be made, before any
        // database is opened in it.
        ASSERT_TRUE(m_folder.isValid());
        // The database lives inside the temporary folder, so it is removed along with the fixture.
        m_queue = std::make_unique<DatabaseQueue>(m_folder.filePath(QStringLiteral("Session.tessery")),
                                                  SessionRepository::configuration());
        SessionRepository(*m_queue).prepare();
    }

    void seed(const std::vector<ShotSeed>& shots, const QStringList& paths) {
        m_queue->write([&](Database& db) {
            for (const ShotSeed& seed : shots) {
                Shot shot(std::nullopt, seed.name, seed.nickname);
                insert(db, shot);
            }
            for (const QString& path : paths) {
                CaptureFile file(std::nullopt, path, 100, 0, ColorTag::none, std::nullopt);
                insert(db, file);
            }
        });
    }

    // Assigns the unassigned files to each shot as indexing does, in the order in which
    // shots claim files, under the stored capture pattern or the one given.
    void assign(const std::optional<QString>& pattern = std::nullopt) {
        m_queue->write([&](Database& db) {
            // The stored pattern is read first, so that a test can replace just its text.
            MatchingPattern capture = MatchingPattern::capturePattern(db);
            if (pattern) {
                capture.pattern = *pattern;
            }
            // Decoded once into tokens and passed unchanged for every shot.
            const auto items = sessionShared().decode(capture.pattern);
            // orderByName() decides which shot claims a file first; EarlierShotsClaimFilesFirst
            // depends on it.
            for (const Shot& shot : Shot::all().orderByName().fetchAll(db)) {
                assignCaptureFiles(db, shot, capture, items, sessionShared(), std::nullopt, true);
            }
        });
    }

    // Each capture file's path with the name of its shot ("" when unassigned).
    QMap<QString, QString> shotsByPath() {
        return m_queue->read([](Database& db) {
            QMap<QString, QString> result;
            // The LEFT JOIN keeps unassigned files, and their null shot name becomes an empty
            // string.
            for (const Row& row :
                 db.fetchAll(QStringLiteral("SELECT captureFile.path, shotlist.name FROM "
                                            "captureFile LEFT JOIN shotlist ON shotlist.id = "
                                            "captureFile.shotlistId"))) {
                result.insert(row.get<QString>(0), row.get<std::optional<QString>>(1).value_or(QString()));
            }
            return result;
        });
    }

    QTemporaryDir m_folder;
    std::unique_ptr<DatabaseQueue> m_queue;
};

} // namespace

TEST_F(CaptureAssignment, DefaultPatternAssignsFilesInTheShotsFolders) {
    // Each file changes one thing from Look 1/Look 1_0001.IIQ: a five-digit counter, another shot,
    // a mismatched folder, no folder, three digits, no extension, a longer shot name, or an extra
    // outer folder.
    seed({{QStringLiteral("Look 1"), std::nullopt}, {QStringLiteral("Look 2"), std::nullopt}},
         {QStringLiteral("Look 1/Look 1_0001.IIQ"), QStringLiteral("Look 1/Look 1_12345.CR3"),
          QStringLiteral("Look 2/Look 2_0007.IIQ"), QStringLiteral("Look 1/Look 2_0008.IIQ"),
          QStringLiteral("Look 1_0002.IIQ"), QStringLiteral("Look 1/Look 1_001.IIQ"),
          QStringLiteral("Look 1/Look 1_0003"), QStringLiteral("Look 10/Look 10_0001.IIQ"),
          QStringLiteral("Day/Look 1/Look 1_0004.IIQ")});
    assign();
    // Only the exact shape is assigned: 12345 passes as four or more digits, while 001, a missing
    // extension, Look 10 in place of Look 1, and the extra Day folder each leave the file
    // unassigned.
    const QMap<QString, QString> expected{
        {QStringLiteral("Look 1/Look 1_0001.IIQ"), QStringLiteral("Look 1")},
        {QStringLiteral("Look 1/Look 1_12345.CR3"), QStringLiteral("Look 1")},
        {QStringLiteral("Look 2/Look 2_0007.IIQ"), QStringLiteral("Look 2")},
        {QStringLiteral("Look 1/Look 2_0008.IIQ"), QString()},
        {QStringLiteral("Look 1_0002.IIQ"), QString()},
        {QStringLiteral("Look 1/Look 1_001.IIQ"), QString()},
        {QStringLiteral("Look 1/Look 1_0003"), QString()},
        {QStringLiteral("Look 10/Look 10_0001.IIQ"), QString()},
        {QStringLiteral("Day/Look 1/Look 1_0004.IIQ"), QString()},
    };
    EXPECT_EQ(shotsByPath(), expected);
}

TEST_F(CaptureAssignment, NamesWithExpressionCharactersMatchOnlyThemselves) {
    // Each shot name holds expression characters, and each is paired with a file that would match
    // if those characters were read as expression syntax.
    seed({{QStringLiteral("Smith (Day 1)"), std::nullopt},
          {QStringLiteral("A[1]"), std::nullopt},
          {QStringLiteral("A\\E.*"), std::nullopt},
          {QStringLiteral("x.y"), std::nullopt}},
         {QStringLiteral("Smith (Day 1)/Smith (Day 1)_0001.IIQ"),
          QStringLiteral("Smith Day 1/Smith Day 1_0001.IIQ"), QStringLiteral("A[1]/A[1]_0001.CR3"),
          QStringLiteral("A1/A1_0001.CR3"), QStringLiteral("A\\E.*/A\\E.*_0002.IIQ"),
          QStringLiteral("A\\Exyz/A\\Exyz_0002.IIQ"), QStringLiteral("x.y/x.y_0003.IIQ"),
          QStringLiteral("xzy/xzy_0003.IIQ")});
    assign();
    // Only the exact names are assigned; A\E.* depends on quotedLiteral rewriting the inner \E so
    // that the quote does not end early.
    const QMap<QString, QString> expected{
        {QStringLiteral("Smith (Day 1)/Smith (Day 1)_0001.IIQ"), QStringLiteral("Smith (Day 1)")},
        {QStringLiteral("Smith Day 1/Smith Day 1_0001.IIQ"), QString()},
        {QStringLiteral("A[1]/A[1]_0001.CR3"), QStringLiteral("A[1]")},
        {QStringLiteral("A1/A1_0001.CR3"), QString()},
        {QStringLiteral("A\\E.*/A\\E.*_0002.IIQ"), QStringLiteral("A\\E.*")},
        {QStringLiteral("A\\Exyz/A\\Exyz_0002.IIQ"), QString()},
        {QStringLiteral("x.y/x.y_0003.IIQ"), QStringLiteral("x.y")},
        {QStringLiteral("xzy/xzy_0003.IIQ"), QString()},
    };
    EXPECT_EQ(shotsByPath(), expected);
}

// Shots claim files in orderByName() order (no nickname first, then by nickname, then by
// name); a claimed file is not taken again.
TEST_F(CaptureAssignment, EarlierShotsClaimFilesFirst) {
    seed({{QStringLiteral("Zeta"), QStringLiteral("A")},
          {QStringLiteral("Beta"), std::nullopt},
          {QStringLiteral("Alpha"), QStringLiteral("B")}},
         {QStringLiteral("Any/Word_0001.IIQ"), QStringLiteral("Beta_0002.IIQ"),
          QStringLiteral("Zeta_0003.IIQ")});
    // Nothing in this pattern names the shot, so the first shot to try takes every file that fits.
    assign(QStringLiteral("{OptionalFolder}{RegexWord false}_{RegexCount 4}{FileExtension}"));
    // The order is Beta (no nickname), Zeta (nickname A), then Alpha (nickname B), so Beta claims
    // all three files, Any/Word_0001.IIQ through the optional folder.
    const QMap<QString, QString> expected{
        {QStringLiteral("Any/Word_0001.IIQ"), QStringLiteral("Beta")},
        {QStringLiteral("Beta_0002.IIQ"), QStringLiteral("Beta")},
        {QStringLiteral("Zeta_0003.IIQ"), QStringLiteral("Beta")},
    };
    EXPECT_EQ(shotsByPath(), expected);
}

TEST_F(CaptureAssignment, FlatPatternWithANamedCounter) {
    // Look is tried before Look_2, yet Look_2_0001.NEF is not Look's: after "Look_" the counter
    // needs four digits and finds "2_".
    seed({{QStringLiteral("Look"), std::nullopt}, {QStringLiteral("Look_2"), std::nullopt}},
         {QStringLiteral("Look_0001.NEF"), QStringLiteral("Look_2_0001.NEF"),
          QStringLiteral("Folder/Look_0002.NEF")});
    // The counter token carries the group name frame, which passes isValidGroupName.
    assign(QStringLiteral("{Shot shotName}_{RegexCount 4") + QChar(0x1E) +
           QStringLiteral("frame}{FileExtension}"));
    // The flat pattern has no folder part, so Folder/Look_0002.NEF stays unassigned.
    const QMap<QString, QString> expected{
        {QStringLiteral("Look_0001.NEF"), QStringLiteral("Look")},
        {QStringLiteral("Look_2_0001.NEF"), QStringLiteral("Look_2")},
        {QStringLiteral("Folder/Look_0002.NEF"), QString()},
    };
    EXPECT_EQ(shotsByPath(), expected);
}
