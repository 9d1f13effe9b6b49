#pragma once

#include "platform/documents/Document.h"
#include "platform/documents/DocumentType.h"
#include "platform/documents/LastSaveFolder.h"
#include "platform/documents/RecentDocuments.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

class UserDefaults;

// Keeps the open documents of one document type: makes, opens, saves, reverts and
// closes them, keeps the current document, the edited marks and the recent
// documents, and never opens one file twice, nor one that another process of the user holds open (the type's
// lockFolder; DocumentLock). A save never replaces a read-only file. Questions for the user
// (unsaved changes on close, a location for a first save) go through prompts that the interface sets; without
// them, closing an edited document is cancelled. Main thread only; a save writes off the main thread while
// the main thread's events go on without user input (see runOffMainThread), so windows keep painting.
class DocumentController : public QObject {
    Q_OBJECT

public:
    enum class CloseAnswer { save, discard, cancel };
    using ClosePrompt = std::function<CloseAnswer(Document&)>;
    using SaveLocationPrompt = std::function<std::optional<QString>(Document&)>;
    // Whether to save over a file that another program changed since the document
    // read or last wrote it.
    using ChangedFilePrompt = std::function<bool(Document&)>;
    // Where to save a document whose file is no longer where it read or last wrote it
    // (FilePlace::Change says how): a location chosen for a Save As, or none to save
    // nothing.
    using MovedFilePrompt = std::function<std::optional<QString>(Document&, FilePlace::Change)>;

    explicit DocumentController(UserDefaults& defaults, QObject* parent = nullptr);
    ~DocumentController() override;

    // The application's controller (standard user defaults), made on first use.
    static DocumentController& shared();

    void setDocumentType(DocumentType type) { m_type = std::move(type); }
    const DocumentType& documentType() const { return m_type; }
    void setClosePrompt(ClosePrompt prompt) { m_closePrompt = std::move(prompt); }
    void setSaveLocationPrompt(SaveLocationPrompt prompt) { m_saveLocationPrompt = std::move(prompt); }
    void setChangedFilePrompt(ChangedFilePrompt prompt) { m_changedFilePrompt = std::move(prompt); }
    void setMovedFilePrompt(MovedFilePrompt prompt) { m_movedFilePrompt = std::move(prompt); }

    // A new untitled document, made current. Throws what the type's maker throws.
    Document* newDocument();
    enum class OpenMode {
        // The document takes the file's lock; DocumentError openElsewhere when another
        // process holds it.
        normal,
        // Another process holds the file: the document is read without the lock and
        // never saved to it (Document::isReadOnly).
        readOnly,
    };
    // The document of the file at `path`: the one already open for that file (made
    // current), else a new one read from it. Throws DocumentError or the type's error;
    // the file is never changed by opening.
    Document* openDocument(const QString& path, OpenMode mode = OpenMode::normal);

    // Saves to the document's file; throws DocumentError (noFileLocation) when it has
    // none, openedReadOnly when it is read-only. A failed save leaves the file as it was and the document
    // edited. When another program changed the file since the document read or wrote it, saves only if the
    // changed-file prompt says so (never without one); false when it did not. When the file
    // is gone, its folder is no longer the one the document read or last wrote it in, or
    // its path now leads through a link to another file (FilePlace::changeOf), nothing is
    // written there: the moved-file prompt may choose another location, which the document
    // is saved as (saveAs); false when it chose none (or there is none).
    bool save(Document& document);
    // Saves to `path`, which becomes the document's file (with its lock; a read-only
    // document is one no longer). The user chose `path`, so a file there is replaced
    // without the changed-file question; one another process holds open is not
    // (DocumentError openElsewhere).
    void saveAs(Document& document, const QString& path);
    // Reads the document's file again into a new document that takes the old one's
    // place (and its current status); the old one is destroyed. Throws when the file
    // cannot be read; the old document then stays. Null, and nothing replaced, when the
    // document closed, was saved or changed its file while the file was read.
    Document* revert(Document& document);
    // Closes the document, asking first when it is edited, and again when a Save answer
    // left it edited (changed while written). False when the user
    // cancelled (here or at the changed-file question), the save failed (the document stays open), or the
    // document is being saved (close it after savingEnded); save errors are thrown.
    bool close(Document& document);
    // The same with the questions of this close's own: a close that begins while another
    // one saves (its write lets events through) asks with its own, and leaves the
    // other's as they were.
    struct ClosePrompts {
        ClosePrompt close;
        SaveLocationPrompt saveLocation;
    };
    bool close(Document& document, const ClosePrompts& prompts);
    // Whether a save of the document is writing now.
    bool isSaving(const Document& document) const;
    // Closes without asking, discarding unsaved changes; a document being saved goes when
    // its save has ended.
    void discard(Document& document);

    std::vector<Document*> documents() const;
    // The open document for the file at `path`, by file identity.
    Document* documentForPath(const QString& path) const;
    // The document the user works in (the front window); the newest one to be made or
    // opened until the interface says otherwise.
    Document* currentDocument() const { return m_current; }
    void setCurrentDocument(Document* document);

    QStringList recentDocuments() const { return m_recent.paths(); }
    // The folder the last save wrote into, where a save dialog may start while it is
    // still that folder.
    const LastSaveFolder& lastSaveFolder() const { return m_lastSaveFolder; }
    void clearRecentDocuments();

signals:
    void documentAdded(Platform::Document* document);
    // Before the document is destroyed.
    void documentRemoved(Platform::Document* document);
    void documentReplaced(Platform::Document* previous, Platform::Document* replacement);
    void currentDocumentChanged(Platform::Document* document);
    void recentDocumentsChanged();
    // After a save has ended, written or failed.
    void savingEnded(Platform::Document* document);

private:
    Document* add(std::unique_ptr<Document> document);
    std::unique_ptr<Document> read(const QString& path) const;
    void writeDocument(Document& document, const QString& path);
    std::unique_ptr<Document> take(Document& document);
    void noteRecent(const QString& path);
    // The lock of the file at `path` for this controller's documents: the one a document
    // of it holds, or is being read with, else a new one (null when none can be kept).
    // Throws DocumentError openElsewhere when another process holds it.
    // The lock of `path`, or null; `problem` says why no lock could be held.
    std::shared_ptr<const DocumentLock> lockFor(const QString& path, QString* problem = nullptr);

    RecentDocuments m_recent;
    LastSaveFolder m_lastSaveFolder;
    DocumentType m_type;
    ClosePrompt m_closePrompt;
    SaveLocationPrompt m_saveLocationPrompt;
    ChangedFilePrompt m_changedFilePrompt;
    MovedFilePrompt m_movedFilePrompt;
    std::vector<std::unique_ptr<Document>> m_documents;
    std::vector<const Document*> m_saving;
    std::vector<const Document*> m_discardWhenSaved;
    // The locks taken, by lock file: a file asked for again while it is read (the main
    // thread's events go on meanwhile) is this process's own, not another's.
    QHash<QString, std::weak_ptr<const DocumentLock>> m_locks;
    Document* m_current = nullptr;
};

} // namespace Platform
