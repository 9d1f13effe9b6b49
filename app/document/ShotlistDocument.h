#pragma once

#include "app/document/DatabaseFileWrapper.h"
#include "app/document/OwedCatchUps.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/concurrency/Mutex.h"
#include "platform/documents/Document.h"
#include "platform/documents/DocumentType.h"
#include "platform/sql/DatabaseQueue.h"

#include <QDateTime>
#include <QStringList>
#include <future>
#include <memory>
#include <optional>

namespace Platform {
class UserDefaults;
}

namespace Tessery {

class PresetManager;

// The application's document. It works on a private working copy (a new, empty one
// for a new document, a copy of the user's file for an opened one), in WAL mode with
// read connections beside the writer; the user's file changes only when the document
// is saved, by online backup of a snapshot, and stays one self-contained file in
// rollback-journal mode.
class ShotlistDocument : public Platform::Document {
    Q_OBJECT

public:
    // A new document, seeded from the user defaults and the preset store in the
    // background (see NewDocumentSeeding). Throws (after a fault log line) when its
    // worker cannot be made. Each document's worker runs in `environment`.
    static std::unique_ptr<ShotlistDocument> makeNew(Platform::UserDefaults& defaults,
                                                     std::shared_ptr<PresetManager> presetManager,
                                                     DocumentEnvironment environment = {});
    // A document read from the configuration's file, through a working copy made of what
    // SQLite reads there. Throws the error of making the working copy or the worker; the
    // user's file is only read. When another program has the file open, the document
    // carries a notice saying so.
    static std::unique_ptr<ShotlistDocument> open(const Platform::ReadConfiguration& configuration,
                                                  Platform::UserDefaults& defaults,
                                                  DocumentEnvironment environment = {});

    static QStringList readableContentTypes();
    static QStringList writableContentTypes();
    // The type for the document controller.
    static Platform::DocumentType documentType(Platform::UserDefaults& defaults,
                                               std::shared_ptr<PresetManager> presetManager,
                                               const DocumentEnvironment& environment = {});

    const std::shared_ptr<SessionWorker>& worker() const { return m_worker; }
    bool isNewDocument() const { return m_isNewDocument; }
    // Ready once a new document's seeding has ended (at once for an opened one).
    const std::shared_future<void>& seeding() const { return m_seeding; }

    // A copy of the worker's last commit in a private database held in RAM, on a plain
    // connection (no regexp function, no edit observer), read on a read connection: it
    // waits for no write, queued or running. Throws the database's error.
    std::shared_ptr<Platform::Sql::DatabaseQueue> snapshot(const QString& contentType) const;
    std::shared_ptr<DatabaseFileWrapper> fileWrapper(std::shared_ptr<Platform::Sql::DatabaseQueue> snapshot,
                                                     const Platform::WriteConfiguration& configuration) const;

    std::shared_ptr<const Platform::FileWrapper>
    fileWrapperForSaving(const Platform::WriteConfiguration& configuration) override;
    // Keeps what the saved file owes its capture folder with the application (see
    // OwedCatchUps), for its next open here; what could not be kept is told once, in
    // words of what the next open may not read.
    void saved(const QString& path) override EXCLUDES(Platform::mainThread);

private:
    ShotlistDocument(std::shared_ptr<SessionWorker> worker, bool isNewDocument);

    std::shared_ptr<SessionWorker> m_worker;
    bool m_isNewDocument;
    std::shared_future<void> m_seeding;
    // What the capture folder was owed as the last snapshot for a save was taken: set off
    // the main thread while main waits for the save, kept on main once it succeeded.
    Platform::Mutex m_owedWhenSavedMutex;
    std::optional<OwedCatchUps::Owed> m_owedWhenSaved GUARDED_BY(m_owedWhenSavedMutex);
};

} // namespace Tessery
