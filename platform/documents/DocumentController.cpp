#include "platform/documents/DocumentController.h"

#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/OffMainThread.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentError.h"
#include "platform/documents/SafeSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Two paths name one file when they reach the same inode (hard links, symbolic links,
// different spellings); paths of files that do not exist compare as cleaned text.
bool sameFile(const QString& first, const QString& second) {
    struct stat a {};
    struct stat b {};
    const bool firstExists = ::stat(QFile::encodeName(first).constData(), &a) == 0;
    const bool secondExists = ::stat(QFile::encodeName(second).constData(), &b) == 0;
    if (firstExists && secondExists) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
    if (firstExists != secondExists) {
        return false;
    }
    return QFileInfo(first).absoluteFilePath() == QFileInfo(second).absoluteFilePath();
}

// A file the user cannot write, or has marked read-only (which binds root as well).
bool isReadOnly(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::stat(encoded.constData(), &info) != 0) {
        return false;
    }
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(encoded.constData(), W_OK) != 0;
}

} // namespace

DocumentController::DocumentController(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_recent(defaults)
    , m_lastSaveFolder(defaults) {}

DocumentController::~DocumentController() {
    // Documents go before the controller's signals do.
    m_current = nullptr;
    m_documents.clear();
}

DocumentController& DocumentController::shared() {
    static DocumentController controller(UserDefaults::standard());
    return controller;
}

Document* DocumentController::add(std::unique_ptr<Document> document) {
    Document* added = document.get();
    m_documents.push_back(std::move(document));
    emit documentAdded(added);
    setCurrentDocument(added);
    return added;
}

Document* DocumentController::newDocument() {
    auto document = m_type.makeNew();
    document->setFileType(m_type.identifier);
    return add(std::move(document));
}

std::unique_ptr<Document> DocumentController::read(const QString& path) const {
    ReadConfiguration configuration{FileWrapper::forFile(path), m_type.identifier};
    // Taken before the copy: a file written while it is copied then differs from the
    // stamp, and the next save asks before replacing it.
    const auto stamp = FileStamp::of(*configuration.file->path(), m_type.companionSuffixes);
    std::optional<FilePlace> place;
    runOffMainThread([&] { place = FilePlace::of(*configuration.file->path()); });
    auto document = m_type.makeFromFile(configuration);
    document->setFileType(m_type.identifier);
    document->setFileURL(*configuration.file->path());
    document->setFileStamp(stamp);
    document->setFilePlace(place);
    return document;
}

Document* DocumentController::openDocument(const QString& path, OpenMode mode) {
    if (Document* open = documentForPath(path)) {
        setCurrentDocument(open);
        return open;
    }
    // Taken before the file is read, so that two processes opening it at once never
    // both have it.
    QString lockProblem;
    std::shared_ptr<const DocumentLock> lock =
        mode == OpenMode::normal ? lockFor(path, &lockProblem) : nullptr;
    auto fresh = read(path);
    if (mode == OpenMode::normal && !lock && !m_type.lockFolder.isEmpty()) {
        fresh->addOpenNotice(
            QStringLiteral("Tessery couldn’t mark “%1” as open.").arg(QFileInfo(path).fileName()),
            QStringLiteral("Another Tessery could open it too and save over your changes, as the folder "
                           "“%1”, where Tessery marks the documents it has open, can’t be used: %2. Save "
                           "it somewhere else if you share this file.")
                .arg(QDir::toNativeSeparators(m_type.lockFolder), lockProblem));
    }
    fresh->setOpenLock(std::move(lock));
    fresh->setReadOnly(mode == OpenMode::readOnly);
    // The main thread's events went on while the file was read: a hand-over of the same
    // file may have opened it meanwhile.
    if (Document* open = documentForPath(path)) {
        setCurrentDocument(open);
        return open;
    }
    Document* opened = add(std::move(fresh));
    noteRecent(*opened->fileURL());
    return opened;
}

std::shared_ptr<const DocumentLock> DocumentController::lockFor(const QString& path, QString* problem) {
    if (m_type.lockFolder.isEmpty()) {
        return nullptr;
    }
    const QString lockFile = DocumentLock::lockFilePath(m_type.lockFolder, path);
    if (std::shared_ptr<const DocumentLock> held = m_locks.value(lockFile).lock()) {
        return held;
    }
    DocumentLock::Result taken = DocumentLock::acquire(m_type.lockFolder, path);
    if (taken.heldElsewhere) {
        throw DocumentError(DocumentError::Kind::openElsewhere, QFileInfo(path).absoluteFilePath());
    }
    // Let go of the entries of locks that went.
    m_locks.removeIf([](const QHash<QString, std::weak_ptr<const DocumentLock>>::iterator& entry) {
        return entry.value().expired();
    });
    if (taken.lock) {
        m_locks.insert(lockFile, taken.lock);
    } else if (problem != nullptr) {
        *problem = taken.problem;
    }
    return std::move(taken.lock);
}

void DocumentController::writeDocument(Document& document, const QString& path) {
    std::shared_ptr<const FileWrapper> existing;
    if (QFileInfo(path).isFile()) {
        if (isReadOnly(path)) {
            throw DocumentError(DocumentError::Kind::readOnly, QFileInfo(path).absoluteFilePath());
        }
        existing = FileWrapper::forFile(path);
    }
    const WriteConfiguration configuration{m_type.identifier, existing};
    // A change committed before now announces itself through the main thread's queue
    // (runOnMain): taken first, so that only changes made while the file is written
    // leave the document edited.
    if (isMainThread()) {
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
    const QPointer<Document> held(&document);
    const quint64 generation = document.changeGeneration();
    m_saving.push_back(&document);
    struct Saving {
        DocumentController& controller;
        const QPointer<Document>& document;
        const Document* marked;
        ~Saving() {
            std::erase(controller.m_saving, marked);
            if (!document) {
                return;
            }
            emit controller.savingEnded(document.data());
            if (std::erase(controller.m_discardWhenSaved, marked) > 0) {
                controller.discard(*document);
            }
        }
    } saving{*this, held, &document};
    // The wrapper is made, written and dropped off the main thread: a document's
    // snapshot may be large. What the document keeps of a save is written there too, as
    // a file flushed to disk can hold the main thread for a tenth of a second and more.
    std::optional<FilePlace> place;
    runOffMainThread([&] {
        auto wrapper = document.fileWrapperForSaving(configuration);
        saveSafely(*wrapper, path);
        document.saved(path);
        place = FilePlace::of(path);
    });
    if (place && place->folder) {
        m_lastSaveFolder.note(QFileInfo(place->file).absolutePath(), *place->folder);
    }
    if (!held) {
        return;
    }
    document.setFileURL(QFileInfo(path).absoluteFilePath());
    document.setFileStamp(FileStamp::of(path, m_type.companionSuffixes));
    document.setFilePlace(place);
    if (document.changeGeneration() == generation) {
        document.updateChangeCount(ChangeKind::cleared);
    }
    noteRecent(*document.fileURL());
}

bool DocumentController::save(Document& document) {
    if (!document.fileURL()) {
        throw DocumentError(DocumentError::Kind::noFileLocation, {});
    }
    const QString path = *document.fileURL();
    if (document.isReadOnly()) {
        throw DocumentError(DocumentError::Kind::openedReadOnly, path);
    }
    const auto onDisk = FileStamp::of(path, m_type.companionSuffixes);
    // The file as the document left it, on its disk connected again perhaps.
    const bool asLeft = onDisk && document.fileStamp() && onDisk->sameVersion(*document.fileStamp());
    // Written where the file no longer is, it would be a new file beside nothing (on a
    // removed disk's bare mount point, say) that the user takes for the document; written
    // on another disk mounted in its place, or through a link put in its place, it would
    // replace another file. A file that looks as it was left proves neither: a copy on
    // another disk may have the same inode number, size and time.
    auto change = FilePlace::Change::none;
    const std::optional<FilePlace> recorded = document.filePlace();
    const QPointer<Document> held(&document);
    // The disk is read off the main thread, whose events go on meanwhile: a close or a
    // discard that arrives then waits for this save, as one arriving while it writes does.
    m_saving.push_back(&document);
    runOffMainThread([&] { change = FilePlace::changeOf(path, recorded); });
    m_saving.erase(std::find(m_saving.begin(), m_saving.end(), &document));
    // Before a question, what waited for the save is let go: it ends here, unwritten.
    const auto endsUnwritten = [&] {
        if (held) {
            emit savingEnded(&document);
        }
        if (held && std::erase(m_discardWhenSaved, &document) > 0) {
            discard(document);
        }
        return bool(held);
    };
    if (!held) {
        return false;
    }
    if (change != FilePlace::Change::none) {
        if (!endsUnwritten()) {
            return false;
        }
        const std::optional<QString> elsewhere =
            m_movedFilePrompt ? m_movedFilePrompt(document, change) : std::nullopt;
        if (!held || !elsewhere) {
            return false;
        }
        saveAs(document, *elsewhere);
        return true;
    }
    if (onDisk && document.fileStamp() && !asLeft) {
        if (!endsUnwritten() || !m_changedFilePrompt || !m_changedFilePrompt(document)) {
            return false;
        }
    }
    writeDocument(document, path);
    // The save put a new file in place of the one held.
    if (const std::shared_ptr<const DocumentLock>& lock = document.openLock()) {
        lock->holdFileAt(path);
    }
    return true;
}

void DocumentController::saveAs(Document& document, const QString& path) {
    if (Document* other = documentForPath(path); other != nullptr && other != &document) {
        throw DocumentError(DocumentError::Kind::fileInUse, path);
    }
    // The destination's lock: the document's own when it is the same file.
    std::shared_ptr<const DocumentLock> lock = lockFor(path);
    const QPointer<Document> held(&document);
    writeDocument(document, path);
    if (lock) {
        lock->holdFileAt(path);
    }
    if (held) {
        document.setOpenLock(std::move(lock));
        document.setReadOnly(false);
    }
}

Document* DocumentController::revert(Document& document) {
    if (!document.fileURL()) {
        throw DocumentError(DocumentError::Kind::noFileLocation, {});
    }
    const QPointer<Document> held(&document);
    const std::optional<QString> path = document.fileURL();
    const std::optional<FileStamp> stamp = document.fileStamp();
    auto replacement = read(*path);
    // Closed, saved or moved while the file was read: the replacement no longer stands
    // for the document the user reverted.
    if (!held || isSaving(document) || document.fileURL() != path || document.fileStamp() != stamp) {
        return nullptr;
    }
    Document* fresh = replacement.get();
    // The same file, held the same way.
    fresh->setOpenLock(document.openLock());
    fresh->setReadOnly(document.isReadOnly());
    const bool wasCurrent = m_current == &document;
    m_documents.push_back(std::move(replacement));
    auto previous = take(document);
    emit documentReplaced(previous.get(), fresh);
    if (wasCurrent) {
        setCurrentDocument(fresh);
    }
    return fresh;
}

bool DocumentController::close(Document& document) {
    return close(document, ClosePrompts{m_closePrompt, m_saveLocationPrompt});
}

bool DocumentController::close(Document& document, const ClosePrompts& prompts) {
    if (isSaving(document)) {
        return false;
    }
    const QPointer<Document> held(&document);
    // Changes committed while a Save answer wrote the file are not in it: asked again.
    while (held && document.isEdited()) {
        const CloseAnswer answer = prompts.close ? prompts.close(document) : CloseAnswer::cancel;
        if (answer == CloseAnswer::cancel) {
            return false;
        }
        if (answer == CloseAnswer::discard) {
            break;
        }
        // A read-only document is saved as one never saved: somewhere else.
        if (document.fileURL() && !document.isReadOnly()) {
            if (!save(document)) {
                return false;
            }
        } else {
            const auto location =
                prompts.saveLocation ? prompts.saveLocation(document) : std::optional<QString>();
            if (!location) {
                return false;
            }
            saveAs(document, *location);
        }
    }
    // Discarded while it was saved, it has gone already.
    if (held) {
        discard(document);
    }
    return true;
}

bool DocumentController::isSaving(const Document& document) const {
    return std::find(m_saving.begin(), m_saving.end(), &document) != m_saving.end();
}

void DocumentController::discard(Document& document) {
    // The save's thread reads the document: it goes once the save has ended.
    if (isSaving(document)) {
        m_discardWhenSaved.push_back(&document);
        return;
    }
    const auto removed = take(document);
    if (removed) {
        emit documentRemoved(removed.get());
    }
}

std::unique_ptr<Document> DocumentController::take(Document& document) {
    const auto found = std::find_if(m_documents.begin(), m_documents.end(),
                                    [&](const auto& held) { return held.get() == &document; });
    if (found == m_documents.end()) {
        return nullptr;
    }
    auto taken = std::move(*found);
    m_documents.erase(found);
    if (m_current == taken.get()) {
        setCurrentDocument(m_documents.empty() ? nullptr : m_documents.back().get());
    }
    return taken;
}

std::vector<Document*> DocumentController::documents() const {
    std::vector<Document*> result;
    result.reserve(m_documents.size());
    for (const auto& document : m_documents) {
        result.push_back(document.get());
    }
    return result;
}

Document* DocumentController::documentForPath(const QString& path) const {
    for (const auto& document : m_documents) {
        if (document->fileURL() && sameFile(*document->fileURL(), path)) {
            return document.get();
        }
    }
    return nullptr;
}

void DocumentController::setCurrentDocument(Document* document) {
    if (m_current == document) {
        return;
    }
    m_current = document;
    emit currentDocumentChanged(document);
}

void DocumentController::clearRecentDocuments() {
    m_recent.clear();
    emit recentDocumentsChanged();
}

void DocumentController::noteRecent(const QString& path) {
    m_recent.note(path);
    emit recentDocumentsChanged();
}

} // namespace Platform
