#pragma once

#include "session_core/database/MatchingPattern.h"

#include <QString>

namespace Platform::Sql {
class Database;
}

// What the guided set-up writes into a document: the capture pattern's text and the
// one output pattern the wizard owns. Each runs inside the caller's write.
namespace Tessery::WizardPatterns {

// The name of the wizard's output pattern: the recipe name as typed, "Output" when it
// is empty.
QString outputPatternName(const QString& recipeName);

// The wizard's output pattern (the first output pattern marked as the wizard's) renamed
// to `name` with `text`, or a new one. A failed read throws, so a second wizard pattern
// is never inserted beside one that could not be read. A name another pattern has
// throws Platform::Error saying so.
Keelstone::MatchingPattern writeOutputPattern(Platform::Sql::Database& db, const QString& name,
                                              const QString& text);

} // namespace Tessery::WizardPatterns
