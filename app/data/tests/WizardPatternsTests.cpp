/*
 * Checks that writing the wizard's output pattern under each recipe's name leaves one output row
 * marked as the wizard's, named after the recipe or "Output" for an empty one, with the text
 * given.
 */
#include "app/data/presets/WizardPatterns.h"
#include "app/data/tests/QueryFixture.h"
#include "platform/sql/Record.h"

#include <gtest/gtest.h>

using namespace Tessery;
using Keelstone::MatchingPattern;
using Platform::Sql::Database;

namespace {

std::vector<MatchingPattern> wizardPatterns(Platform::Sql::DatabaseQueue& queue) {
    return queue.read([](Database& db) {
        return Platform::Sql::fetchAll<MatchingPattern>(
            db, QStringLiteral("SELECT * FROM matchingPattern WHERE isOutput = 1 AND isWizard = 1"));
    });
}

TEST(WizardPatterns, OneWizardOutputPatternIsRenamedByTheRecipe) {
    QueryTesting::QueryFixture fixture;
    const QString text = QStringLiteral("{OutputPattern}/{Filename}{OutputExtension jpg}");
    // One fixture runs every recipe in turn; "  " is not empty, so it names the pattern as it
    // stands, and the empty recipe at both ends checks renaming back to "Output".
    for (const QString& recipe : {QString(), QStringLiteral("Web"), QStringLiteral("  "), QString()}) {
        fixture.document->write([&](Database& db) {
            WizardPatterns::writeOutputPattern(db, WizardPatterns::outputPatternName(recipe), text);
        });
        const auto stored = wizardPatterns(*fixture.document);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].name, recipe.isEmpty() ? QStringLiteral("Output") : recipe);
        EXPECT_EQ(stored[0].pattern, text);
    }
    // The hand-made output patterns are untouched.
    EXPECT_EQ(fixture.document->read([](Database& db) {
        return db.fetchValue<std::int64_t>(
            QStringLiteral("SELECT count(*) FROM matchingPattern WHERE isOutput = 1"));
    }),
              3);
}

} // namespace
