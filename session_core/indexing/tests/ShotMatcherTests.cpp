/*
 * Tests ShotMatcher, which takes a file path inside the capture folder and gives the id of the
 * shot whose pattern expression claims it, or none. Each case sets an optional capture pattern,
 * seeds shots, asks the matcher about every path and compares the shot name found with the
 * expected one. The cases cover names sharing a beginning, expressions that overlap so that only
 * claiming order decides, seeds whose second value changes that order, patterns with no literal
 * beginning, and shot names holding regular-expression characters that must match literally.
 */
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/ShotMatcher.h"
#include "session_core/indexing/tests/AssignmentFixture.h"
#include "session_core/indexing/tests/DocumentFixture.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QMap>
#include <gtest/gtest.h>
#include <ostream>

using namespace Keelstone;
using namespace IndexingTesting;
using Platform::Sql::Database;

namespace {

struct MatcherCase {
    const char* name;
    // Empty: the document's default capture pattern.
    QString pattern;
    std::vector<ShotSeed> shots;
    // The shot's name each path belongs to, "" for none.
    QMap<QString, QString> expected;
};

// Names the case where the test log shows its parameter.
void PrintTo(const MatcherCase& row, std::ostream* out) {
    *out << row.name;
}

class ShotMatcherTests : public ::testing::TestWithParam<MatcherCase> {};

// In namesSharingABeginning, a folder and file name that disagree, an extra leading folder, a bare
// folder and an empty path all match no shot.
TEST_P(ShotMatcherTests, FindsTheFirstShotInNameOrderWhoseExpressionMatches) {
    const MatcherCase& row = GetParam();
    auto queue = preparedDocument();
    if (!row.pattern.isEmpty()) {
        setCapturePattern(*queue, row.pattern);
    }
    seedShotsAndFiles(*queue, row.shots, {});
    // Written: a document without a capture pattern is given the default one.
    const QMap<QString, QString> found = queue->write([&](Database& db) {
        const ShotMatcher matcher(db, sessionShared(), QStringLiteral("Doc"));
        QMap<QString, QString> names;
        for (auto expected = row.expected.cbegin(); expected != row.expected.cend(); ++expected) {
            // A found id is turned back into a shot to compare by name; no id gives an empty name,
            // the way the expected map writes no match.
            const std::optional<std::int64_t> id = matcher.shotIDFor(expected.key());
            const std::optional<Shot> shot = id ? Platform::Sql::fetchOne<Shot>(db, *id) : std::nullopt;
            names.insert(expected.key(), shot ? shot->name : QString());
        }
        return names;
    });
    // QMap equality checks every path, so any wrong match fails the case.
    EXPECT_EQ(found, row.expected);
}

const QString overlapping = QStringLiteral("{Shot shotName}{RegexCount 1}{FileExtension}");

// In expressionCharacters, Smith Day 1 without parentheses, A\Exyz and xzy|z find no shot, showing
// that parentheses, \E, the dot and | in a name are matched as plain characters; the CR3 case
// shows another file extension is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotMatcherTests,
    ::testing::Values(
        MatcherCase{"namesSharingABeginning",
                    {},
                    {{QStringLiteral("Look 1")},
                     {QStringLiteral("Look 10")},
                     {QStringLiteral("Look 100")},
                     {QStringLiteral("Look 2")}},
                    {{QStringLiteral("Look 1/Look 1_0001.IIQ"), QStringLiteral("Look 1")},
                     {QStringLiteral("Look 10/Look 10_0001.IIQ"), QStringLiteral("Look 10")},
                     {QStringLiteral("Look 100/Look 100_0001.IIQ"), QStringLiteral("Look 100")},
                     {QStringLiteral("Look 2/Look 2_0001.IIQ"), QStringLiteral("Look 2")},
                     {QStringLiteral("Look 1/Look 10_0001.IIQ"), QString()},
                     {QStringLiteral("Copy 1/Look 1/Look 1_0001.IIQ"), QString()},
                     {QStringLiteral("Look 1"), QString()},
                     {QString(), QString()}}},
        // Every shot's expression matches "A12.IIQ"; their literal prefixes differ in length.
        MatcherCase{
            "overlappingByName",
            overlapping,
            {{QStringLiteral("A12")}, {QStringLiteral("A1")}, {QStringLiteral("A")}, {QStringLiteral("B")}},
            {{QStringLiteral("A12.IIQ"), QStringLiteral("A")},
             {QStringLiteral("A123.IIQ"), QStringLiteral("A")},
             {QStringLiteral("B7.IIQ"), QStringLiteral("B")},
             {QStringLiteral("A.IIQ"), QString()},
             {QStringLiteral("C1.IIQ"), QString()}}},
        // A nickname puts the shortest prefix last in claiming order.
        MatcherCase{
            "overlappingByNickname",
            overlapping,
            {{QStringLiteral("A"), QStringLiteral("Nick")}, {QStringLiteral("A12")}, {QStringLiteral("A1")}},
            {{QStringLiteral("A12.IIQ"), QStringLiteral("A1")},
             {QStringLiteral("A123.IIQ"), QStringLiteral("A1")},
             {QStringLiteral("A2.IIQ"), QStringLiteral("A")}}},
        // No expression has a literal beginning: every shot is tried.
        MatcherCase{"withoutLiteralBeginnings",
                    QStringLiteral("{OptionalFolder}{RegexWord false}_{RegexCount 4}{FileExtension}"),
                    {{QStringLiteral("Zeta"), QStringLiteral("A")},
                     {QStringLiteral("Delta")},
                     {QStringLiteral("Beta")},
                     {QStringLiteral("Alpha"), QStringLiteral("B")}},
                    {{QStringLiteral("Any/Word_0001.IIQ"), QStringLiteral("Beta")},
                     {QStringLiteral("Zeta_0003.IIQ"), QStringLiteral("Beta")},
                     {QStringLiteral("Zeta.IIQ"), QString()}}},
        MatcherCase{
            "expressionCharacters",
            {},
            {{QStringLiteral("Smith (Day 1)")},
             {QStringLiteral("A[1]")},
             {QStringLiteral("A\\E.*")},
             {QStringLiteral("x.y|z")}},
            {{QStringLiteral("Smith (Day 1)/Smith (Day 1)_0001.IIQ"), QStringLiteral("Smith (Day 1)")},
             {QStringLiteral("Smith Day 1/Smith Day 1_0001.IIQ"), QString()},
             {QStringLiteral("A[1]/A[1]_0001.CR3"), QStringLiteral("A[1]")},
             {QStringLiteral("A\\E.*/A\\E.*_0002.IIQ"), QStringLiteral("A\\E.*")},
             {QStringLiteral("A\\Exyz/A\\Exyz_0002.IIQ"), QString()},
             {QStringLiteral("x.y|z/x.y|z_0003.IIQ"), QStringLiteral("x.y|z")},
             {QStringLiteral("xzy|z/xzy|z_0003.IIQ"), QString()}}}),
    [](const ::testing::TestParamInfo<MatcherCase>& info) { return std::string(info.param.name); });

} // namespace
