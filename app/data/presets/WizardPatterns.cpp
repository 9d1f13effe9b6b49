/*
 * Writes the guided set-up's output pattern into a document's database, reusing the wizard's
 * existing pattern when one is found. The lookup, the name check and the save all run on the
 * handle the caller passes in.
 */
#include "app/data/presets/WizardPatterns.h"

#include "platform/core/Error.h"
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"

using Keelstone::MatchingPattern;

namespace Tessery::WizardPatterns {

QString outputPatternName(const QString& recipeName) {
    // Only an empty name is replaced, so a name made of spaces stays as typed.
    return recipeName.isEmpty() ? QStringLiteral("Output") : recipeName;
}

MatchingPattern writeOutputPattern(Platform::Sql::Database& db, const QString& name, const QString& text) {
    MatchingPattern pattern = MatchingPattern::filterIsOutput(true)
                                  .filterWizards()
                                  .order(QStringLiteral("id"))
                                  .fetchOne(db)
                                  .value_or(MatchingPattern(std::nullopt, name, text, true, true));
    // Pattern names are unique: a recipe named like another pattern would fail on the
    // table's constraint, in words the user cannot act on.
    const std::optional<std::int64_t> taken = db.fetchValue<std::int64_t>(
        QStringLiteral("SELECT id FROM matchingPattern WHERE name = ? AND id IS NOT ?"),
        {Platform::Sql::DatabaseValue(name),
         pattern.id ? Platform::Sql::DatabaseValue(*pattern.id) : Platform::Sql::DatabaseValue()});
    // For a new pattern the id argument is NULL, and "id IS NOT NULL" matches every stored
    // pattern, so any holder of the name counts. For the existing pattern it excludes its own row.
    if (taken) {
        throw Platform::Error(
            QStringLiteral("Another pattern is already named \u201C%1\u201D.").arg(name),
            QStringLiteral("Choose another recipe name, or rename that pattern in the session settings."));
    }
    pattern.name = name;
    pattern.pattern = text;
    Platform::Sql::save(db, pattern);
    return pattern;
}

} // namespace Tessery::WizardPatterns
