/*
 * Names and writes a wizard's output pattern. The name falls back to "Output" for an empty recipe
 * name. The write reuses the lowest-id wizard output pattern, or a new one if there is none, then
 * sets its name and text and saves it.
 */
#include "app/data/WizardPatterns.h"

#include "platform/sql/Record.h"

using Keelstone::MatchingPattern;

namespace Tessery::WizardPatterns {

QString outputPatternName(const QString& recipeName) {
    return recipeName.isEmpty() ? QStringLiteral("Output") : recipeName;
}

MatchingPattern writeOutputPattern(Platform::Sql::Database& db, const QString& name, const QString& text) {
    MatchingPattern pattern = MatchingPattern::filterIsOutput(true)
                                  .filterWizards()
                                  .order(QStringLiteral("id"))
                                  .fetchOne(db)
                                  .value_or(MatchingPattern(std::nullopt, name, text, true, true));
    pattern.name = name;
    pattern.pattern = text;
    Platform::Sql::save(db, pattern);
    return pattern;
}

} // namespace Tessery::WizardPatterns
