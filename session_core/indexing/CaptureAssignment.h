#pragma once

#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "tokens/token_naming/PatternItem.h"
#include "tokens/token_naming/TokenManager.h"

#include <QString>
#include <optional>

namespace Platform::Sql {
class Database;
}

namespace Keelstone {

// The capture file that stands in while a capture pattern is rendered for a shot:
// never stored, path "Test.eip" unless given.
CaptureFile fakeCaptureFile(const QString& path = QStringLiteral("Test.eip"));

// The expression that claims a shot's capture files: "^" + the capture pattern
// rendered for the shot as a regular expression. Rendered twice: first in plain
// text with the fake file, whose result becomes the fake file's path for the
// second, so that folder tokens take the folder the pattern itself gives the shot.
QString assignmentExpression(const Shot& shot, const MatchingPattern& capturePattern,
                             const Quillmark::PatternItems& items,
                             const Quillmark::TokenManager& tokenManager,
                             const std::optional<QString>& documentName);

// The text every path that the expression can match starts with, empty when that
// cannot be told: the literal run after the leading "^" (quoted runs and plain
// characters), up to the first construct with a meaning of its own. A character
// made optional or repeated by a quantifier is not part of it; an expression with
// an alternation outside quotes has none.
QString literalPrefix(const QString& expression);

// Sets shotlistId of the capture files whose path the shot's expression matches,
// only of unassigned ones when `onlyUnassigned`. Only the rows whose path starts
// with the expression's literal prefix are tested (a range on the indexed path
// column); the rows updated are those of the plain statement
// "UPDATE captureFile SET shotlistId = ? WHERE [shotlistId is NULL AND] path REGEXP ?".
// An expression that does not compile fails through the regexp function, whether
// or not a row is tested. Throws the database's error.
void assignCaptureFiles(Platform::Sql::Database& db, const Shot& shot, const MatchingPattern& capturePattern,
                        const Quillmark::PatternItems& items, const Quillmark::TokenManager& tokenManager,
                        const std::optional<QString>& documentName, bool onlyUnassigned);

// Whether a path relative to the capture folder belongs to the shot: the capture
// pattern rendered as a regular expression without a capture file, anchored at the
// start, searched in the path. An expression that does not compile gives false.
bool matches(const QString& path, const Shot& shot, const MatchingPattern& capturePattern,
             const Quillmark::PatternItems& items, const Quillmark::TokenManager& tokenManager,
             const std::optional<QString>& documentName);
// The expression matches() searches for the shot.
QString matchingExpression(const Shot& shot, const MatchingPattern& capturePattern,
                           const Quillmark::PatternItems& items, const Quillmark::TokenManager& tokenManager,
                           const std::optional<QString>& documentName);

} // namespace Keelstone
