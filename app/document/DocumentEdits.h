#pragma once

#include "app/data/editing/EditedText.h"
#include "app/data/editing/ShotFolderImport.h"
#include "app/data/editing/TextColumn.h"
#include "app/document/DocumentActions.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "session_core/database/SidebarGroupState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Platform::Sql {
class Database;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

class SessionStatus;
class SessionWorker;

// How an edit ended: empty when it was stored, else the error it failed with, with what
// the error says read where it was caught. The view that asked decides what the user
// sees of it, so none is dropped unread.
struct [[nodiscard]] EditOutcome {
    std::exception_ptr error;
    // SQLite's extended result code of a database error, 0 for any other.
    int databaseCode = 0;
    // A full or failing disk refused the edit: trying again at once would not mend it.
    bool storageFailure = false;
    QString description;
    QString failureReason;
    QString recoverySuggestion;

    bool failed() const { return static_cast<bool>(error); }
    // The outcome of `caught`, the exception being handled. Only inside a catch.
    static EditOutcome caught(const std::exception& caught);
    // The same for a failure that is no std::exception.
    static EditOutcome caughtUnknown();
};

// An edit's outcome with the value it returned (absent when it failed).
template <typename T>
struct [[nodiscard]] EditResult {
    std::optional<T> value;
    EditOutcome outcome;

    bool failed() const { return outcome.failed(); }
};

// The interface's one door to the document's transactions. Each named operation runs in
// one transaction of the document's queue and returns its outcome instead of throwing;
// the synchronous ones wait for the queue (short writes a user's action asks for), the
// ones taking a completion run later and call it on the main thread. Observed queries
// do not come here: views start them through ObservedDocument. A value type, cheap to
// copy; once the worker that gave it has gone, every operation fails. Only the worker
// makes one (SessionWorker::edits()): the shotlist's edits and the worker's operations
// run as its tasks, started through the faces of its rooms an edits hands out, and an
// edits never hands the worker or its queue out; a view sees of the worker only its
// read-only status().
class DocumentEdits {
public:
    // A text as committed: the column as stored, and what the user is told of it (a shot
    // name that makes a hidden folder), if anything.
    struct StoredText {
        QString text;
        std::optional<TextNotice> notice;
    };
    // The text edit: writes `text` into the column `field` of the record whose primary key
    // is `key`, only that column, into the row read again inside the write. None when no
    // record has the key.
    EditResult<std::optional<StoredText>>
    commitText(EditedText field, const Platform::Sql::DatabaseValue& key, const QString& text) const;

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

    // The sidebar's expanded groups: every stored row, read later (after the saves queued
    // before it), and one group's state saved later, in the order asked.
    void
    sidebarGroupStates(std::function<void(EditResult<std::vector<Keelstone::SidebarGroupState>>)> done) const;
    void saveSidebarGroupState(bool expanded, const QString& path,
                               std::function<void(EditOutcome)> done) const;

    // What the document's worker shows, read only; never null, and alive as long as this
    // edits is, also once the worker has gone.
    const SessionStatus* status() const { return m_status.get(); }

    // The doors of the worker's rooms a view starts operations on (DocumentActions::Door):
    // each reaches its room while the worker lives and does nothing once it has gone, its
    // futures ready at once, so a view may keep one.
    DocumentActions::Door<DocumentActions::Shotlist> shotlist() const;
    DocumentActions::Door<DocumentActions::Indexing> indexing() const;
    DocumentActions::Door<DocumentActions::Reports> reports() const;
    DocumentActions::Door<DocumentActions::FolderExport> folderExport() const;
    DocumentActions::Door<DocumentActions::ShotFolders> shotFolders() const;
    DocumentActions::Door<DocumentActions::CaptureFiles> captureFiles() const;
    DocumentActions::Door<DocumentActions::ShotLocations> shotLocations() const;
    DocumentActions::Door<DocumentActions::Window> window() const;
    DocumentActions::Door<DocumentActions::Warnings> warnings() const;

private:
    friend class SessionWorker;
    // Made by the worker alone, which hands each edits its rooms (defined beside it).
    DocumentEdits(Platform::Sql::DatabaseQueue& database, SessionWorker& worker,
                  std::shared_ptr<const SessionStatus> status);

    Platform::Sql::DatabaseQueue& queue() const;
    // `body` as a write of its own, queued; `done` hears how it ended on the main thread,
    // or at once when there is no queue.
    void writeLater(std::function<void(Platform::Sql::Database&)> body,
                    std::function<void(EditOutcome)> done) const;

    // The door of `room`, which goes with the worker.
    template <typename Face>
    DocumentActions::Door<Face> door(Face* room) const {
        return DocumentActions::Door<Face>(m_worker.data(), room);
    }

    // The worker's: followed only while m_worker lives.
    Platform::Sql::DatabaseQueue* m_database;
    // The faces of the worker's rooms an edits hands out, each gone with the worker.
    struct Rooms {
        DocumentActions::Shotlist* shotlist;
        DocumentActions::Indexing* indexing;
        DocumentActions::Reports* reports;
        DocumentActions::FolderExport* folderExport;
        DocumentActions::ShotFolders* shotFolders;
        DocumentActions::CaptureFiles* captureFiles;
        DocumentActions::ShotLocations* shotLocations;
        DocumentActions::Window* window;
        DocumentActions::Warnings* warnings;
    };
    Rooms m_rooms;
    // Null once the worker has gone.
    QPointer<QObject> m_worker;
    std::shared_ptr<const SessionStatus> m_status;
};

} // namespace Tessery
