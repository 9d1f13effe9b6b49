/*
 * Carries out pattern edits on the database: adding a uniquely named empty output pattern with its
 * view, duplicating under a free name, deleting a row and its view, trimming every pattern's text,
 * and setting text. It also reads output patterns in id order and picks a pattern's neighbour in
 * that order.
 */
#include "app/data/editing/PatternEditing.h"

#include "app/data/editing/UniqueName.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"

#include <algorithm>

using Keelstone::MatchingPattern;
using Platform::Sql::Database;
using Platform::Sql::DatabaseValue;

namespace Tessery::PatternEditing {
namespace {

bool nameTaken(Database& db, const QString& name) {
    return db
        .fetchOne(QStringLiteral("SELECT 1 FROM \"matchingPattern\" WHERE \"name\" = ?"),
                  {DatabaseValue(name)})
        .has_value();
}

} // namespace

MatchingPattern insertNewPattern(Database& db) {
    const QString name = uniqueMatchingPatternName(QStringLiteral("New Pattern"), db);
    MatchingPattern pattern = MatchingPattern::create(name, QString(), true, false, db);
    pattern.createView(db);
    return pattern;
}

MatchingPattern duplicatePattern(Database& db, std::int64_t id) {
    const auto source = Platform::Sql::find<MatchingPattern>(db, DatabaseValue(id));
    MatchingPattern copy = MatchingPattern::duplicating(source);
    // Counting on from a name already used by another pattern would fail on the unique
    // constraint; the next number is what the user means.
    while (nameTaken(db, copy.name)) {
        copy = MatchingPattern::duplicating(copy);
    }
    Platform::Sql::insert(db, copy);
    // Reads the id back from the insert, so the returned copy carries its row's id.
    copy.id = db.lastInsertedRowID();
    return copy;
}

void deletePattern(Database& db, std::int64_t id) {
    Platform::Sql::deleteOne<MatchingPattern>(db, DatabaseValue(id));
    MatchingPattern::dropView(db, id);
}

std::vector<MatchingPattern> outputPatternsInRowOrder(Database& db) {
    return Platform::Sql::fetchAll<MatchingPattern>(
        db, QStringLiteral("SELECT * FROM \"matchingPattern\" WHERE \"isOutput\" = 1 ORDER BY \"id\""));
}

PreviousPattern previousPattern(const std::vector<MatchingPattern>& rowOrder, std::int64_t id) {
    // With fewer than two patterns there is no other to name, even when `id` is present.
    if (rowOrder.size() < 2) {
        return {PreviousPattern::Outcome::tooFew, std::nullopt};
    }
    const auto found =
        std::find_if(rowOrder.begin(), rowOrder.end(), [id](const MatchingPattern& p) { return p.id == id; });
    if (found == rowOrder.end()) {
        return {PreviousPattern::Outcome::notFound, std::nullopt};
    }
    // The neighbour is the pattern before, or the one after for the first. Example: with ids [3,
    // 5, 8], id 5 gives 3 and id 3 gives 5.
    const auto target = found == rowOrder.begin() ? std::next(found) : std::prev(found);
    return {PreviousPattern::Outcome::target, *target};
}

void trimWhitespaceOfAllPatterns(Database& db) {
    // Every pattern, output or not, is saved, including those whose text needed no trimming.
    for (MatchingPattern pattern : Platform::Sql::fetchAll<MatchingPattern>(db)) {
        // trimmed() removes every character QChar::isSpace() holds for: Unicode blanks and line breaks.
        pattern.pattern = pattern.pattern.trimmed();
        Platform::Sql::save(db, pattern);
    }
}

bool updatePatternText(Database& db, std::int64_t id, const QString& text) {
    db.execute(QStringLiteral("UPDATE \"matchingPattern\" SET \"pattern\" = ? WHERE \"id\" = ?"),
               {DatabaseValue(text), DatabaseValue(id)});
    // Returns false when the UPDATE touched no row, that is, when no pattern has that id.
    return db.changesCount() > 0;
}

MatchingPattern applyCapturePattern(Database& db, const QString& text) {
    MatchingPattern pattern = MatchingPattern::capturePattern(db);
    pattern.pattern = text;
    Platform::Sql::save(db, pattern);
    return pattern;
}

// The pattern is taken by value, so the caller's object keeps its old text.
void applyOutputPattern(Database& db, MatchingPattern pattern, const QString& text) {
    pattern.pattern = text;
    Platform::Sql::save(db, pattern);
}

} // namespace Tessery::PatternEditing
