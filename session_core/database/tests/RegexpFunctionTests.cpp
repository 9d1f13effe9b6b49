/*
 * Exercises the regexp SQL function that SessionRepository registers on its connections. The
 * parameterized cases each run one SELECT on a fresh document and compare the single integer
 * result, expecting NULL when an argument is NULL, numeric or not valid UTF-8. Separate tests
 * check two more things. A pattern that does not compile fails the statement with the message
 * RegularExpression itself reports. The function object is deterministic, shared, and works
 * through the REGEXP operator in an UPDATE's WHERE clause.
 */
#include "foundation/extensions/RegularExpression.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

// One case: the test name, the expression appended after SELECT, and the expected value, where
// nullopt means the query yields NULL.
struct RegexpCase {
    const char* name;
    const char* expression; // an SQL expression calling regexp
    std::optional<int64_t> expected;
};

// Names the case where the test log shows its parameter.
void PrintTo(const RegexpCase& row, std::ostream* out) {
    *out << row.name;
}

class RegexpFunction : public ::testing::TestWithParam<RegexpCase> {};

} // namespace

TEST_P(RegexpFunction, Evaluates) {
    auto queue = openDocument();
    const RegexpCase& example = GetParam();
    const auto result = queue->read([&](Database& db) {
        // fetchValue gives nullopt for a NULL result, which is how the NULL-returning cases
        // compare equal.
        return db.fetchValue<int64_t>(QStringLiteral("SELECT ") + QString::fromUtf8(example.expression));
    });
    EXPECT_EQ(result, example.expected) << example.expression;
}

// Behaviour these cases pin: matching searches anywhere unless anchored, and the operator form
// takes its right operand as the pattern. Blobs are read as UTF-8 text, while integer or real
// arguments give NULL. Here dot does not match a line break and dollar does not match before one.
// An empty pattern matches anything.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegexpFunction,
    ::testing::Values(RegexpCase{"anchoredStart", "regexp('^A', 'ABC')", 1},
                      RegexpCase{"anchoredEnd", "regexp('A$', 'ABC')", 0},
                      RegexpCase{"caseSensitive", "regexp('a', 'ABC')", 0},
                      RegexpCase{"nullPattern", "regexp(NULL, 'x')", std::nullopt},
                      RegexpCase{"numericText", "regexp('x', 5)", std::nullopt},
                      RegexpCase{"realPattern", "regexp(1.5, '1.5')", std::nullopt},
                      RegexpCase{"operatorTakesThePatternOnTheRight", "'ABC' REGEXP '^A'", 1},
                      RegexpCase{"blobPattern", "regexp(CAST('B' AS BLOB), 'ABC')", 1},
                      RegexpCase{"blobText", "regexp('B', CAST('ABC' AS BLOB))", 1},
                      RegexpCase{"invalidUtf8Pattern", "regexp(x'FF', 'ABC')", std::nullopt},
                      RegexpCase{"invalidUtf8Text", "regexp('A', x'41FF')", std::nullopt},
                      RegexpCase{"unicodeWordClass", "regexp('^\\w+$', 'Åsa_2')", 1},
                      RegexpCase{"dotSkipsLineBreaks", "regexp('a.b', 'a' || char(10) || 'b')", 0},
                      RegexpCase{"dollarOnlyAtTheEnd", "regexp('a$', 'a' || char(10) || 'b')", 0},
                      RegexpCase{"quotedLiteral", "regexp('\\Qa.b\\E', 'axb')", 0},
                      RegexpCase{"namedGroupAndLazy", "regexp('(?<n>\\d+?)_', 'Look_0012_')", 1},
                      RegexpCase{"emptyPatternMatches", "regexp('', 'x')", 1},
                      RegexpCase{"surrogatePairs", "regexp('^.$', '😀')", 1}),
    [](const ::testing::TestParamInfo<RegexpCase>& info) { return std::string(info.param.name); });

TEST(RegexpFunction, PatternThatDoesNotCompileFailsTheStatementWithTheEngineMessage) {
    auto queue = openDocument();
    QString expected;
    // Compiles the same invalid pattern directly to obtain the engine's error text, so the
    // comparison does not depend on a fixed wording.
    try {
        TessExtensions::RegularExpression expression(QStringLiteral("("));
    } catch (const TessExtensions::RegularExpressionError& error) {
        expected = error.description();
    }
    ASSERT_FALSE(expected.isEmpty());
    try {
        queue->read([](Database& db) { db.fetchOne(QStringLiteral("SELECT regexp('(', 'x')")); });
        FAIL() << "the statement succeeded";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_ERROR);
        // A compile failure surfaces as a plain SQLITE_ERROR whose message is the engine's text
        // unchanged.
        EXPECT_EQ(error.message(), expected);
    }
}

TEST(RegexpFunction, IsDeterministicAndServesWhereClauses) {
    // regexpFunction hands out one shared object, and it is marked deterministic, which SQLite
    // requires before a function may appear in index expressions or CHECK constraints.
    EXPECT_TRUE(SessionRepository::regexpFunction()->isDeterministic());
    EXPECT_EQ(SessionRepository::regexpFunction().get(), SessionRepository::regexpFunction().get());
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (id, name) VALUES (1, 'Look 1')"));
        for (const char* path : {"Look 1/Look 1_0001.CR3", "Look 1/Look 1_0002.CR3", "Look 2/Look 2_0001.CR3",
                                 "Look 1/notes.txt"}) {
            db.execute(QStringLiteral("INSERT INTO captureFile (path) VALUES (?)"), {path});
        }
        // \Q…\E makes the folder and shot name literal even if they hold regex characters; the
        // rest needs four or more digits and an extension at the end. So notes.txt and the Look 2
        // file stay unassigned, and files already assigned are skipped by the IS NULL test.
        db.execute(QStringLiteral(
                       "UPDATE captureFile SET shotlistId = ? WHERE shotlistId IS NULL AND path REGEXP ?"),
                   {1, QStringLiteral("\\QLook 1\\E/\\QLook 1\\E_\\d{4,}\\.\\w+$")});
    });
    EXPECT_EQ(column(*queue, "SELECT path FROM captureFile WHERE shotlistId = 1 ORDER BY path"),
              (QStringList{"Look 1/Look 1_0001.CR3", "Look 1/Look 1_0002.CR3"}));
}
