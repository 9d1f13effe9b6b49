#pragma once

#include "app/data/editing/ShotFolderImport.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace Tessery {

// How an edit ended: empty when it was stored, else the error it failed with. The view
// that asked decides what the user sees of it.
struct EditOutcome {
    std::exception_ptr error;

    bool failed() const { return static_cast<bool>(error); }
};

// An edit's outcome with the value it returned (absent when it failed).
template <typename T>
struct EditResult {
    std::optional<T> value;
    EditOutcome outcome;

    bool failed() const { return outcome.failed(); }
};

// The interface's one door to the document's transactions. Each named operation runs in
// one transaction of the document's queue and returns its outcome instead of throwing;
// the synchronous ones wait for the queue (short writes a user's action asks for), the
// ones taking a completion run later and call it on the main thread. Observed queries
// do not come here: they take the queue. A value type, cheap to copy; without a queue
// every operation fails.
class DocumentEdits {
public:
    explicit DocumentEdits(Platform::Sql::DatabaseQueue* database)
        : m_database(database) {}

    using TextWrite = std::function<std::optional<QString>(Platform::Sql::Database&)>;
    // A text edit of one record's column: `write`'s stored text, none when the record is gone.
    EditResult<std::optional<QString>> commitText(const TextWrite& write) const;

    // Matching patterns.
    EditResult<Keelstone::MatchingPattern> addPattern() const;
    EditResult<Keelstone::MatchingPattern> duplicatePattern(std::int64_t id) const;
    void deletePattern(std::int64_t id, std::function<void(EditOutcome)> done) const;
    void outputPatternsInRowOrder(
        std::function<void(EditResult<std::vector<Keelstone::MatchingPattern>>)> done) const;
    // The stored capture pattern; in a document that has none, a failure: a read stores no
    // default.
    EditResult<Keelstone::MatchingPattern> capturePattern() const;
    EditOutcome updatePatternText(std::int64_t id, const QString& text) const;
    EditOutcome applyCapturePreset(const QString& text) const;
    EditOutcome applyOutputPreset(const Keelstone::MatchingPattern& pattern, const QString& text) const;
    void trimWhitespaceOfAllPatterns(std::function<void(EditOutcome)> done) const;
    // The wizard's writes: skipped when `current` says a later choice replaced them.
    void applyCapturePatternLater(const QString& text, std::function<bool()> current,
                                  std::function<void(EditOutcome)> done) const;
    void writeOutputPatternLater(const QString& name, const QString& text, std::function<bool()> current,
                                 std::function<void(EditOutcome)> done) const;

    // The stored settings: `change` is applied to the row read inside the write, so a
    // value the query has not delivered yet is never written back over a newer one.
    EditOutcome changeSettings(const std::function<void(Keelstone::DocumentSettings&)>& change) const;
    EditOutcome setFolder(Keelstone::DocumentSettings::FolderField field, const std::optional<QUrl>& folder,
                          const std::optional<QUrl>& base) const;

    // The importer's shots; the value is how many were saved.
    EditResult<long> saveImportedShots(const std::vector<ShotFolderImport::FolderPath>& paths, int nameColumn,
                                       std::optional<int> setColumn) const;

    // The stored shots of `ids`, in one read.
    EditResult<std::vector<Keelstone::Shot>> shots(const std::set<std::int64_t>& ids) const;

private:
    Platform::Sql::DatabaseQueue& queue() const;
    // `body` as a write of its own, queued; `done` hears how it ended on the main thread,
    // or at once when there is no queue.
    void writeLater(std::function<void(Platform::Sql::Database&)> body,
                    std::function<void(EditOutcome)> done) const;

    Platform::Sql::DatabaseQueue* m_database;
};

} // namespace Tessery
