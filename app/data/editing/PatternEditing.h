#pragma once

#include "platform/sql/DatabaseError.h"
#include "session_core/database/MatchingPattern.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
}

// The document settings sheet's changes to the matching patterns. Each runs inside
// the caller's write (or read) and throws the database's error, so a failure leaves
// no partial change.
namespace Tessery::PatternEditing {

// A new output pattern with a free name made from "New Pattern", empty text, and its
// output-count view.
Keelstone::MatchingPattern insertNewPattern(Platform::Sql::Database& db);

// A copy of the pattern with that id (RecordNotFoundError without one) under the next
// free name counted on from the source's name ("Recipe" -> "Recipe 1", "Recipe 1" ->
// "Recipe 2", or "Recipe 3" when "Recipe 2" is taken). The copy gets no output-count
// view.
Keelstone::MatchingPattern duplicatePattern(Platform::Sql::Database& db, std::int64_t id);

// Deletes the pattern's row (none is no error) and drops its output-count view.
void deletePattern(Platform::Sql::Database& db, std::int64_t id);

// The output patterns in row order, as the selection moves through them on deletion.
std::vector<Keelstone::MatchingPattern> outputPatternsInRowOrder(Platform::Sql::Database& db);

// Where the selection goes when the output pattern `id` is about to be deleted:
// `tooFew` for a list of fewer than two, `notFound` when the id is not in the list,
// else the pattern before it (the second one when it is the first).
struct PreviousPattern {
    enum class Outcome { target, tooFew, notFound };
    Outcome outcome = Outcome::notFound;
    std::optional<Keelstone::MatchingPattern> target;
};
PreviousPattern previousPattern(const std::vector<Keelstone::MatchingPattern>& rowOrder, std::int64_t id);

// Strips leading and trailing white space and line breaks from every pattern's text
// (names untouched) and saves every pattern, changed or not.
void trimWhitespaceOfAllPatterns(Platform::Sql::Database& db);

// Stores a new text for the pattern's row, changing nothing else; returns false when
// the row is gone, which stays gone (an editor must never bring it back).
bool updatePatternText(Platform::Sql::Database& db, std::int64_t id, const QString& text);

// The document's capture pattern (inserting the default one when there is none) with
// its text set to `text`.
Keelstone::MatchingPattern applyCapturePattern(Platform::Sql::Database& db, const QString& text);

// Saves `pattern` with its text replaced by `text` (update by id, insert without a row).
void applyOutputPattern(Platform::Sql::Database& db, Keelstone::MatchingPattern pattern, const QString& text);

} // namespace Tessery::PatternEditing
