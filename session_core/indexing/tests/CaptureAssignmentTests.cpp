/*
 * Tests how capture files are given to shots. assignCaptureFiles claims files for one shot using
 * the document's capture pattern, assignmentExpression builds the anchored regular expression it
 * uses, matches tests one path, and literalPrefix takes the fixed start out of an expression. The
 * helpers run every shot in orderByName order, so that order decides who wins a file several shots
 * match. A plain UPDATE that runs REGEXP over every row is the reference the prefix-narrowed
 * assignment must equal. Other tests cover escaping of names, a pattern that cannot compile, and
 * what gets logged.
 */
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/indexing/CaptureAssignment.h"
#include "session_core/indexing/tests/AssignmentFixture.h"
#include "session_core/indexing/tests/DocumentFixture.h"
#include "session_core/tokens/PatternPresets.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Keelstone;
using namespace IndexingTesting;
using Platform::Sql::Database;

namespace {

const QString defaultPattern =
    QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}");

// Every shot in claiming order, through assignCaptureFiles.
void assignAll(Platform::Sql::DatabaseQueue& queue, bool onlyUnassigned = true) {
    // The pattern is decoded once and its items reused for every shot; with onlyUnassigned true a
    // file taken by an earlier shot is skipped by later ones.
    queue.write([&](Database& db) {
        const MatchingPattern pattern = MatchingPattern::capturePattern(db);
        const auto items = sessionShared().decode(pattern.pattern);
        // orderByName gives the claiming order: as the overlap tests show, shots without a
        // nickname come first by name, then nicknamed shots by nickname.
        for (const Shot& shot : Shot::all().orderByName().fetchAll(db)) {
            assignCaptureFiles(db, shot, pattern, items, sessionShared(), QStringLiteral("Doc"),
                               onlyUnassigned);
        }
    });
}

// The same through the plain statement, which tests every row.
void assignPlainly(Platform::Sql::DatabaseQueue& queue) {
    queue.write([&](Database& db) {
        const MatchingPattern pattern = MatchingPattern::capturePattern(db);
        const auto items = sessionShared().decode(pattern.pattern);
        for (const Shot& shot : Shot::all().orderByName().fetchAll(db)) {
            // The shotlistId IS NULL condition gives the same first-claimer-wins rule as assignAll
            // with onlyUnassigned true, but with no narrowing of the rows tried.
            db.execute(
                QStringLiteral(
                    "UPDATE captureFile SET shotlistId = ? WHERE shotlistId is NULL AND path REGEXP ?"),
                {*shot.id,
                 assignmentExpression(shot, pattern, items, sessionShared(), QStringLiteral("Doc"))});
        }
    });
}

} // namespace

TEST(CaptureAssignmentTests, DefaultPatternTakesOnlyNumberedFilesInTheShotsOwnFolder) {
    auto queue = preparedDocument();
    seedShotsAndFiles(*queue, {{QStringLiteral("A")}},
                      {QStringLiteral("A/A_0001.IIQ"), QStringLiteral("A/A_12345.cr3"),
                       QStringLiteral("A/B_0001.IIQ"), QStringLiteral("A/A_01.IIQ"),
                       QStringLiteral("X/A/A_0001.IIQ"), QStringLiteral("A_0001.IIQ"),
                       QStringLiteral("A/A_0002")});
    assignAll(*queue);
    // A/A_12345.cr3 fits because the count takes four or more digits; A/A_01 has too few, A/A_0002
    // has no extension, A/B_0001 has the wrong name, and X/A/... and the root file fail the
    // anchored shot folder.
    const QMap<QString, QString> expected{
        {QStringLiteral("A/A_0001.IIQ"), QStringLiteral("A")},
        {QStringLiteral("A/A_12345.cr3"), QStringLiteral("A")},
        {QStringLiteral("A/B_0001.IIQ"), QString()},
        {QStringLiteral("A/A_01.IIQ"), QString()},
        {QStringLiteral("X/A/A_0001.IIQ"), QString()},
        {QStringLiteral("A_0001.IIQ"), QString()},
        {QStringLiteral("A/A_0002"), QString()},
    };
    EXPECT_EQ(shotsByPath(*queue), expected);
}

TEST(CaptureAssignmentTests, OverlappingShotsResolveByNicknameThenName) {
    auto queue = preparedDocument();
    // Every shot's expression matches every file: the first shot in claiming order
    // takes them all. Shots without a nickname come first, by name.
    setCapturePattern(*queue,
                      QStringLiteral("{OptionalFolder}{RegexWord false}_{RegexCount 4}{FileExtension}"));
    seedShotsAndFiles(*queue,
                      {{QStringLiteral("Zeta"), QStringLiteral("A")},
                       {QStringLiteral("Delta")},
                       {QStringLiteral("Beta")},
                       {QStringLiteral("Alpha"), QStringLiteral("B")}},
                      {QStringLiteral("Any/Word_0001.IIQ"), QStringLiteral("Zeta_0003.IIQ")});
    assignAll(*queue);
    // Beta sorts first among the shots without a nickname, so Zeta gets nothing even for
    // Zeta_0003.IIQ, which spells its own name.
    EXPECT_EQ(shotsByPath(*queue),
              (QMap<QString, QString>{{QStringLiteral("Any/Word_0001.IIQ"), QStringLiteral("Beta")},
                                      {QStringLiteral("Zeta_0003.IIQ"), QStringLiteral("Beta")}}));
}

TEST(CaptureAssignmentTests, NicknamedShotsClaimInNicknameOrder) {
    auto queue = preparedDocument();
    setCapturePattern(*queue, QStringLiteral("{RegexWord false}_{RegexCount 4}{FileExtension}"));
    seedShotsAndFiles(
        *queue,
        {{QStringLiteral("Zeta"), QStringLiteral("A")}, {QStringLiteral("Alpha"), QStringLiteral("B")}},
        {QStringLiteral("Any_0001.IIQ")});
    assignAll(*queue);
    // Zeta's nickname A sorts before Alpha's B, so Zeta claims the file although its name sorts
    // later.
    EXPECT_EQ(shotsByPath(*queue).value(QStringLiteral("Any_0001.IIQ")), QStringLiteral("Zeta"));
}

TEST(CaptureAssignmentTests, NamesWithExpressionCharactersMatchOnlyThemselves) {
    auto queue = preparedDocument();
    seedShotsAndFiles(*queue,
                      {{QStringLiteral("Smith (Day 1)")},
                       {QStringLiteral("A[1]")},
                       {QStringLiteral("A\\E.*")},
                       {QStringLiteral("x.y")}},
                      {QStringLiteral("Smith (Day 1)/Smith (Day 1)_0001.IIQ"),
                       QStringLiteral("Smith Day 1/Smith Day 1_0001.IIQ"),
                       QStringLiteral("A[1]/A[1]_0001.CR3"), QStringLiteral("A1/A1_0001.CR3"),
                       QStringLiteral("A\\E.*/A\\E.*_0002.IIQ"), QStringLiteral("A\\Exyz/A\\Exyz_0002.IIQ"),
                       QStringLiteral("x.y/x.y_0003.IIQ"), QStringLiteral("xzy/xzy_0003.IIQ")});
    assignAll(*queue);
    // Each name is quoted in the expression, so parentheses, brackets, a dot and even a \E inside
    // a name match only those same characters; every look-alike path that the raw characters would
    // match stays unassigned.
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
    EXPECT_EQ(shotsByPath(*queue), expected);
}

TEST(CaptureAssignmentTests, WithoutOnlyUnassignedFilesMoveToTheLastMatchingShot) {
    auto queue = preparedDocument();
    setCapturePattern(*queue, QStringLiteral("{RegexWord false}_{RegexCount 4}{FileExtension}"));
    seedShotsAndFiles(*queue, {{QStringLiteral("A")}, {QStringLiteral("B")}}, {QStringLiteral("X_0001.IIQ")});
    // With onlyUnassigned false each shot's pass may take files already assigned, so B, run after
    // A, ends up holding X_0001.IIQ.
    assignAll(*queue, false);
    EXPECT_EQ(shotsByPath(*queue).value(QStringLiteral("X_0001.IIQ")), QStringLiteral("B"));
}

TEST(CaptureAssignmentTests, ABadPatternFailsWithTheEnginesMessageEvenWithoutCandidates) {
    auto queue = preparedDocument();
    // The literal "(" of the pattern opens a group that never closes.
    setCapturePattern(*queue,
                      QStringLiteral("({Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"));
    seedShotsAndFiles(*queue, {{QStringLiteral("A")}}, {});
    // No capture files are seeded, so the error must come whether or not there are rows to match;
    // ADD_FAILURE is reached only if nothing throws.
    try {
        assignAll(*queue);
        ADD_FAILURE() << "a bad expression was accepted";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("U_REGEX_MISMATCHED_PAREN")))
            << error.what();
    }
}

TEST(CaptureAssignmentTests, PrefixNarrowingGivesThePlainStatementsResult) {
    // Names that share beginnings, differ in case or leave the Basic Multilingual
    // Plane, and files that almost fit, for each ready-made capture pattern.
    const std::vector<ShotSeed> shots{
        {QStringLiteral("Look 1"), std::nullopt, QStringLiteral("Day 1")},
        {QStringLiteral("Look 10"), std::nullopt, QStringLiteral("Day 1")},
        {QStringLiteral("look 1"), QStringLiteral("L"), QStringLiteral("Day 2")},
        {QStringLiteral("Café"), std::nullopt, QStringLiteral("Día")},
        {QStringLiteral("Rocket 🚀"), std::nullopt, QStringLiteral("Day 2")},
        {QStringLiteral("A\\E(x"), std::nullopt, QStringLiteral("Day 1")},
        {QStringLiteral("Empty set")},
    };
    // Ten paths per shot: the name at the root, in its own folder, under set and shot folders,
    // then near misses with too few digits, an extra 0, an uppercased name, a leading slash, a
    // sidecar ending, no extension and no underscore.
    QStringList paths;
    for (const ShotSeed& shot : shots) {
        const QString name = shot.name;
        // A shot without a set list gives an empty set, so its third path begins with a slash.
        const QString set = shot.setList.value_or(QString());
        for (const QString& path :
             {name + QStringLiteral("_0001.IIQ"),
              name + QLatin1Char('/') + name + QStringLiteral("_0002.IIQ"),
              set + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral("_0003.IIQ"),
              name + QStringLiteral("_01.IIQ"), name + QStringLiteral("0_0004.IIQ"),
              name.toUpper() + QStringLiteral("_0005.IIQ"),
              QLatin1Char('/') + name + QStringLiteral("_0006.IIQ"), name + QStringLiteral("_0007.iiq.xmp"),
              name + QStringLiteral("_0008"), name + QStringLiteral("0009.NEF")}) {
            paths << path;
        }
    }
    // The last pattern ends the literal prefix inside the name, on a character of
    // several UTF-8 bytes for some shots.
    QStringList patterns = capturePatternPresets();
    patterns << QStringLiteral("{Shot shotName}{RegexCount 4}{FileExtension}");
    for (const QString& pattern : patterns) {
        SCOPED_TRACE(pattern.toStdString());
        // Two fresh documents per pattern get identical seeds; one is assigned through
        // assignCaptureFiles and one through the plain statement, so any difference comes from
        // narrowing alone.
        auto narrowed = preparedDocument();
        auto plain = preparedDocument();
        for (auto* queue : {narrowed.get(), plain.get()}) {
            setCapturePattern(*queue, pattern);
            seedShotsAndFiles(*queue, shots, paths);
        }
        assignAll(*narrowed);
        assignPlainly(*plain);
        const auto result = shotsByPath(*narrowed);
        EXPECT_EQ(result, shotsByPath(*plain));
        // Requiring at least six assigned files keeps a pattern that matches nothing from passing
        // with two empty results.
        EXPECT_GE(
            std::count_if(result.begin(), result.end(), [](const QString& shot) { return !shot.isEmpty(); }),
            6);
    }
}

TEST(CaptureAssignmentTests, AssignmentLogsItsExpressionPrivately) {
    auto queue = preparedDocument();
    seedShotsAndFiles(*queue, {{QStringLiteral("A"), QStringLiteral("Nick")}}, {});
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    assignAll(*queue);
    // Every variable part of each message shows as <private>, so no shot name, nickname, count or
    // expression reaches the log in the clear.
    EXPECT_EQ(logs.messages(),
              (QStringList{QStringLiteral("Fake file for parent folder: <private>"),
                           QStringLiteral("Assigning <private> files for shot <private> "),
                           QStringLiteral("Assigning shots with regular expression: <private>")}));
    const MatchingPattern pattern = MatchingPattern::defaultPattern();
    // For shot A the default pattern gives the name quoted with \Q and \E twice, \d{4,} for the
    // count and \.\w+ for the extension, anchored at both ends.
    EXPECT_EQ(assignmentExpression(Shot(1, QStringLiteral("A")), pattern,
                                   sessionShared().decode(pattern.pattern), sessionShared(), std::nullopt),
              QStringLiteral("^\\QA\\E/\\QA\\E_\\d{4,}\\.\\w+$"));
}

// One literalPrefix case: a label used as the test name, an expression, and the fixed text every
// match of it must start with.
struct PrefixCase {
    const char* name;
    QString expression;
    QString prefix;
};

// Names the case where the test log shows its parameter.
void PrintTo(const PrefixCase& row, std::ostream* out) {
    *out << row.name;
}

class LiteralPrefixTests : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(LiteralPrefixTests, TakesTheLiteralRunAfterTheAnchor) {
    // literalPrefix reads after a leading ^ until the first element that is not one fixed
    // character: quoted runs add their text, escaped punctuation adds the character, and a
    // quantifier drops the character it applies to.
    EXPECT_EQ(literalPrefix(GetParam().expression), GetParam().prefix);
}

// For example ^abc? gives ab because c is optional, ^ab{2} gives a, ^abc|x gives nothing because x
// need not start with abc, and in ^a🚀* the star drops both UTF-16 halves of the emoji.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralPrefixTests,
    ::testing::Values(PrefixCase{"quoted", QStringLiteral("^\\QA\\E/\\QA\\E_\\d{4,}"),
                                 QStringLiteral("A/A_")},
                      PrefixCase{"unanchored", QStringLiteral("\\QA\\E"), QString()},
                      PrefixCase{"plain", QStringLiteral("^abc.d"), QStringLiteral("abc")},
                      PrefixCase{"quantified", QStringLiteral("^abc?"), QStringLiteral("ab")},
                      PrefixCase{"quantifiedQuote", QStringLiteral("^\\Qabc\\E+"), QStringLiteral("ab")},
                      PrefixCase{"braces", QStringLiteral("^ab{2}"), QStringLiteral("a")},
                      PrefixCase{"escapedSyntax", QStringLiteral("^a\\.b\\(c"), QStringLiteral("a.b(c")},
                      PrefixCase{"classEscape", QStringLiteral("^a\\d"), QStringLiteral("a")},
                      PrefixCase{"alternation", QStringLiteral("^abc|x"), QString()},
                      PrefixCase{"quotedBar", QStringLiteral("^\\Qa|b\\E_"), QStringLiteral("a|b_")},
                      PrefixCase{"group", QStringLiteral("^(?:[\\w ]+\\/)?x"), QString()},
                      PrefixCase{"unclosedQuote", QStringLiteral("^\\Qab"), QStringLiteral("ab")},
                      PrefixCase{"surrogatePair", QStringLiteral("^a🚀*"), QStringLiteral("a")}),
    [](const ::testing::TestParamInfo<PrefixCase>& info) { return std::string(info.param.name); });

TEST(CaptureAssignmentTests, MatchesTestsOnePathWithoutAFakeFile) {
    const MatchingPattern pattern = MatchingPattern::defaultPattern();
    const auto items = sessionShared().decode(pattern.pattern);
    const Shot shot(1, QStringLiteral("A (1)"));
    // matches runs the shot's expression against one given path, so no file needs to be in a
    // database.
    EXPECT_TRUE(
        matches(QStringLiteral("A (1)/A (1)_0001.IIQ"), shot, pattern, items, sessionShared(), std::nullopt));
    EXPECT_FALSE(
        matches(QStringLiteral("A 1/A 1_0001.IIQ"), shot, pattern, items, sessionShared(), std::nullopt));
    EXPECT_FALSE(matches(QStringLiteral("X/A (1)/A (1)_0001.IIQ"), shot, pattern, items, sessionShared(),
                         std::nullopt));

    // A pattern whose expression cannot compile makes matches return false, where
    // assignCaptureFiles throws.
    const MatchingPattern bad(std::nullopt, QStringLiteral("Bad"), QStringLiteral("({Shot shotName}"), false,
                              false);
    EXPECT_FALSE(matches(QStringLiteral("(A (1)"), shot, bad, sessionShared().decode(bad.pattern),
                         sessionShared(), std::nullopt));
}

TEST(CaptureAssignmentTests, ParentFolderTokenTakesTheFolderThePatternGivesTheShot) {
    const MatchingPattern pattern(
        std::nullopt, QStringLiteral("Capture"),
        QStringLiteral("{Shot shotName}/{ParentFolder}_{RegexCount 2}{FileExtension}"), false, false);
    const auto items = sessionShared().decode(pattern.pattern);
    const Shot shot(1, QStringLiteral("A"));
    // The pattern puts the file in a folder named by {Shot shotName}, so {ParentFolder} becomes
    // the quoted shot name and shot A's expression starts ^\QA\E/\QA\E_.
    const QString expression = assignmentExpression(shot, pattern, items, sessionShared(), std::nullopt);
    EXPECT_TRUE(expression.startsWith(QStringLiteral("^\\QA\\E/\\QA\\E_"))) << expression.toStdString();
}
