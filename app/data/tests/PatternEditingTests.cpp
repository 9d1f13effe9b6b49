/*
 * Tests PatternEditing's operations on matching-pattern rows of a QueryFixture document: creating,
 * duplicating, deleting, trimming, updating text and applying presets, plus the pure
 * previousPattern choice. Writes go through document->write and checks through document->read.
 * Each takes a lambda over the Database and returns that lambda's value. A pattern is checked both
 * as a row and as the SQL view named by MatchingPattern::viewName, since insertion and deletion
 * are expected to keep the two in step.
 */
#include "app/data/editing/PatternEditing.h"
#include "app/data/tests/QueryFixture.h"
#include "platform/sql/Record.h"

#include <gtest/gtest.h>

using namespace Tessery;
using Keelstone::MatchingPattern;
using Platform::Sql::Database;

namespace {

class PatternEditingTest : public ::testing::Test {
protected:
    // Forwards the lambda to the fixture document's write and returns whatever it returns, so
    // tests get the inserted or duplicated pattern back.
    template <typename F>
    auto write(F&& body) {
        return fixture.document->write(std::forward<F>(body));
    }

    // Collects every stored pattern's name, which is used to confirm that a deleted row is gone.
    QStringList names() {
        return fixture.document->read([](Database& db) {
            QStringList result;
            for (const auto& p : Platform::Sql::fetchAll<MatchingPattern>(db)) {
                result << p.name;
            }
            return result;
        });
    }

    // Looks the view up in sqlite_master by its generated name; any row found means the view
    // exists.
    bool viewExists(std::int64_t id) {
        return fixture.document->read([&](Database& db) {
            return db
                .fetchOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'view' AND name = ?"),
                          {MatchingPattern::viewName(id)})
                .has_value();
        });
    }

    // Each test gets a fresh fixture, and fixture.jpeg and fixture.web are ids of rows already
    // present in it.
    QueryTesting::QueryFixture fixture;
};

// The first new pattern takes "New Pattern" and the second must get a different name. New patterns
// are output patterns with empty text, and each gets its view.
TEST_F(PatternEditingTest, NewPatternsTakeTheNextFreeNameAndGetTheirView) {
    const auto first = write([](Database& db) { return PatternEditing::insertNewPattern(db); });
    const auto second = write([](Database& db) { return PatternEditing::insertNewPattern(db); });
    EXPECT_EQ(first.name, QStringLiteral("New Pattern"));
    EXPECT_NE(second.name, first.name);
    EXPECT_TRUE(second.isOutput);
    EXPECT_TRUE(second.pattern.isEmpty());
    EXPECT_TRUE(viewExists(*first.id));
    EXPECT_TRUE(viewExists(*second.id));
}

// The source name's trailing number is raised numerically and moved past taken names. "Recipe"
// gives "Recipe 1", "Recipe 9" gives "Recipe 10", and "Recipe 1" with "Recipe 2" taken gives
// "Recipe 3".
TEST_F(PatternEditingTest, DuplicatesCountOnToAFreeName) {
    struct Case {
        QString source;
        QStringList taken;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Recipe"), {}, QStringLiteral("Recipe 1")},
        {QStringLiteral("Recipe 1"), {}, QStringLiteral("Recipe 2")},
        {QStringLiteral("Recipe 1"), {QStringLiteral("Recipe 2")}, QStringLiteral("Recipe 3")},
        {QStringLiteral("Recipe 9"), {}, QStringLiteral("Recipe 10")},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps names created by earlier cases from counting as taken.
        QueryTesting::QueryFixture local;
        const auto copy = local.document->write([&](Database& db) {
            auto source = MatchingPattern::create(c.source, QStringLiteral("{Filename}"), true, false, db);
            for (const auto& name : c.taken) {
                MatchingPattern::create(name, QString(), true, false, db);
            }
            return PatternEditing::duplicatePattern(db, *source.id);
        });
        EXPECT_EQ(copy.name, c.expected) << c.source.toStdString();
        EXPECT_EQ(copy.pattern, QStringLiteral("{Filename}"));
        EXPECT_TRUE(copy.isOutput);
    }
}

// After the row and view are removed, a second delete of the same id must not throw, so a missing
// row is tolerated.
TEST_F(PatternEditingTest, DeletingRemovesRowAndViewAndToleratesAMissingRow) {
    const auto added = write([](Database& db) { return PatternEditing::insertNewPattern(db); });
    write([&](Database& db) { PatternEditing::deletePattern(db, *added.id); });
    EXPECT_FALSE(names().contains(added.name));
    EXPECT_FALSE(viewExists(*added.id));
    EXPECT_NO_THROW(write([&](Database& db) { PatternEditing::deletePattern(db, *added.id); }));
}

// With [5, 2, 9], the first entry moves to the second (5 to 2) and any other entry to the one
// before it (2 to 5, 9 to 2). An absent id gives notFound. A list with fewer than two entries
// gives tooFew even when the id is absent, so the size is checked before the lookup.
TEST(PreviousPattern, MovesToTheOneBeforeOrTheSecond) {
    const auto pattern = [](std::int64_t id) {
        return MatchingPattern(id, QString::number(id), {}, true, false);
    };
    const std::vector<MatchingPattern> three{pattern(5), pattern(2), pattern(9)};
    using Outcome = PatternEditing::PreviousPattern::Outcome;
    struct Case {
        std::vector<MatchingPattern> list;
        std::int64_t id;
        Outcome outcome;
        std::optional<std::int64_t> target;
    };
    const Case cases[] = {
        {three, 5, Outcome::target, 2},
        {three, 2, Outcome::target, 5},
        {three, 9, Outcome::target, 2},
        {three, 7, Outcome::notFound, std::nullopt},
        {{pattern(5)}, 5, Outcome::tooFew, std::nullopt},
        {{}, 5, Outcome::tooFew, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = PatternEditing::previousPattern(c.list, c.id);
        EXPECT_EQ(result.outcome, c.outcome) << c.id;
        // Compares only the chosen pattern's id, with no target mapped to nullopt.
        EXPECT_EQ(result.target ? result.target->id : std::nullopt, c.target) << c.id;
    }
}

// Whitespace at both ends of the pattern text is stripped, including an em space, a tab and CRLF.
// Inner spaces stay, and the name " JPEG " is left untouched.
TEST_F(PatternEditingTest, TrimmingStripsOnlyTheEndsOfTexts) {
    write([&](Database& db) {
        db.execute(
            QStringLiteral("UPDATE matchingPattern SET pattern = ?, name = ? WHERE id = ?"),
            {QStringLiteral("  {Shot shotName} _ {Filename}\n"), QStringLiteral(" JPEG "), fixture.jpeg});
        db.execute(QStringLiteral("UPDATE matchingPattern SET pattern = ? WHERE id = ?"),
                   {QStringLiteral("\u2003\t{Filename}\r\n"), fixture.web});
    });
    write([](Database& db) { PatternEditing::trimWhitespaceOfAllPatterns(db); });
    const auto stored = fixture.document->read([&](Database& db) {
        return std::pair{Platform::Sql::find<MatchingPattern>(db, fixture.jpeg),
                         Platform::Sql::find<MatchingPattern>(db, fixture.web)};
    });
    EXPECT_EQ(stored.first.pattern, QStringLiteral("{Shot shotName} _ {Filename}"));
    EXPECT_EQ(stored.first.name, QStringLiteral(" JPEG "));
    EXPECT_EQ(stored.second.pattern, QStringLiteral("{Filename}"));
}

// updatePatternText returns true while the row exists and false once it is deleted. The failed
// update does not bring the row back.
TEST_F(PatternEditingTest, TextOfADeletedPatternIsNotWrittenBack) {
    EXPECT_TRUE(write(
        [&](Database& db) { return PatternEditing::updatePatternText(db, fixture.jpeg, "{Filename}x"); }));
    write([&](Database& db) { PatternEditing::deletePattern(db, fixture.jpeg); });
    EXPECT_FALSE(
        write([&](Database& db) { return PatternEditing::updatePatternText(db, fixture.jpeg, "again"); }));
    EXPECT_FALSE(names().contains(QStringLiteral("JPEG")));
}

TEST_F(PatternEditingTest, PresetsWriteTheirTextVerbatim) {
    // A separate fixture with the table emptied, so applyCapturePattern must create a new row, as
    // the id check shows.
    QueryTesting::QueryFixture empty;
    empty.document->write([](Database& db) { db.execute(QStringLiteral("DELETE FROM matchingPattern")); });
    const auto capture = empty.document->write([](Database& db) {
        return PatternEditing::applyCapturePattern(db, QStringLiteral("  {Shot shotName} "));
    });
    // Capture presets produce a non-output row and keep their text untrimmed, leading and trailing
    // spaces included.
    EXPECT_FALSE(capture.isOutput);
    EXPECT_EQ(capture.pattern, QStringLiteral("  {Shot shotName} "));
    EXPECT_TRUE(capture.id.has_value());

    auto web = fixture.document->read(
        [&](Database& db) { return Platform::Sql::find<MatchingPattern>(db, fixture.web); });
    // applyOutputPattern overwrites the given row's text and keeps its name.
    write([&](Database& db) {
        PatternEditing::applyOutputPattern(db, web, QStringLiteral("{SessionPath}/{Filename}"));
    });
    const auto stored = fixture.document->read(
        [&](Database& db) { return Platform::Sql::find<MatchingPattern>(db, fixture.web); });
    EXPECT_EQ(stored.pattern, QStringLiteral("{SessionPath}/{Filename}"));
    EXPECT_EQ(stored.name, web.name);
}

} // namespace
