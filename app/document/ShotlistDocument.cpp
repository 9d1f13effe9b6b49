#include "app/document/ShotlistDocument.h"

#include "app/data/formatting/ContentType.h"
#include "app/data/formatting/NumberFormat.h"
#include "app/document/ListedNames.h"
#include "app/document/NewDocumentSeeding.h"
#include "app/document/OwedCatchUps.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/ShotlistFile.h"
#include "app/document/ShotlistImport.h"
#include "app/document/WorkingCopy.h"
#include "app/document/worker/CaptureFolderRebuild.h"
#include "foundation/extensions/ExtendedAttributes.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/concurrency/OffMainThread.h"
#include "platform/concurrency/StopToken.h"
#include "platform/core/Error.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseError.h"
#include "session_core/indexing/Progress.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <sqlite3.h>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ShotlistDocument"));
    return instance;
}

inline const QString enableLiveFoldersKey = QStringLiteral("enableLiveFolders");

// The locks of open documents: in the cache folder, which every Tessery of the user
// finds alike (the runtime folder is not set in every session), beside the copies.
QString openDocumentLockFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/photo.vantmere.Tessery/open");
}

// The name of the working copy: the identifier in the file's attribute when it is
// one, else a new identifier.
QString workingCopyName(const QString& path) {
    try {
        const QString text = TessExtensions::extendedAttributeString(path, ShotlistFile::identifierAttribute);
        if (const auto identifier = ShotlistFile::parseCanonicalText(text)) {
            return ShotlistFile::canonicalText(*identifier);
        }
        logger().notice(
            "Shotlist ID in extended attribute is no identifier, creating new temporary filename");
    } catch (const TessExtensions::ExtendedAttributeError&) {
        logger().notice(
            "Failed to read shotlist ID from extended attribute, creating new temporary filename");
    }
    return ShotlistFile::canonicalText(QUuid::createUuid());
}

// The file is only read as it opens, so a disk that is full is the one that holds the
// working copy, which the user may not know of, and so is a write refused as read-only
// (the file's own refusals, of a log or a journal beside it, have codes of their own).
// (A failing disk may be either.)
void throwForTheCopysDisk(const Platform::Sql::DatabaseError& error, const QString& copy) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(copy).absolutePath());
    if (error.storage() == Platform::Sql::DatabaseError::Storage::full) {
        throw ShotlistDocumentError(
            ShotlistDocumentError::Kind::workingCopyDisk,
            QStringLiteral("The disk that holds the folder “%1”, where Tessery keeps the copy of each open "
                           "document it works on, is full.")
                .arg(folder),
            QStringLiteral("Make space on that disk, then open the document again."));
    }
    if (error.extendedResultCode() == SQLITE_READONLY) {
        logger().error("The working copy %s can't be written: %{public}s", copy, error.description());
        throw ShotlistDocumentError(
            ShotlistDocumentError::Kind::workingCopyDisk,
            QStringLiteral("The folder “%1”, where Tessery keeps the copy of each open document it works on, "
                           "can’t be written: it or its disk is read-only.")
                .arg(folder),
            QStringLiteral("Make that folder writable for you, then open the document again."));
    }
}

// An open the user cancelled ends, whatever it read.
void throwIfStopped() {
    if (Platform::currentStopToken().stop_requested()) {
        throw Keelstone::OperationCancelled();
    }
}

} // namespace

ShotlistDocument::ShotlistDocument(std::shared_ptr<SessionWorker> worker, bool isNewDocument)
    : m_worker(std::move(worker))
    , m_isNewDocument(isNewDocument) {
    connect(m_worker.get(), &SessionWorker::documentEdited, this,
            [this] { updateChangeCount(Platform::ChangeKind::done); });
    std::promise<void> nothingToSeed;
    nothingToSeed.set_value();
    m_seeding = nothingToSeed.get_future().share();
}

std::unique_ptr<ShotlistDocument> ShotlistDocument::makeNew(Platform::UserDefaults& defaults,
                                                            std::shared_ptr<PresetManager> presetManager,
                                                            DocumentEnvironment environment) {
    std::shared_ptr<SessionWorker> worker;
    try {
        worker =
            std::make_shared<SessionWorker>(defaults.boolValue(enableLiveFoldersKey), std::move(environment));
    } catch (const std::exception& error) {
        logger().fault("Failed to initialize document with error: %s", Platform::describe(error));
        throw;
    }
    std::unique_ptr<ShotlistDocument> document(new ShotlistDocument(worker, true));
    document->m_seeding = NewDocumentSeeding::start(std::move(worker), std::move(presetManager), defaults);
    return document;
}

std::unique_ptr<ShotlistDocument> ShotlistDocument::open(const Platform::ReadConfiguration& configuration,
                                                         Platform::UserDefaults& defaults,
                                                         DocumentEnvironment environment) {
    logger().info("Reading document from configuration and creating temp database for file.");
    const QString userFile = configuration.file->path().value_or(QString());
    const bool liveFolders = defaults.boolValue(enableLiveFoldersKey);
    std::optional<QUrl> documentFolder;
    if (!userFile.isEmpty()) {
        documentFolder = QUrl::fromLocalFile(QFileInfo(userFile).absolutePath());
    }
    // Importing and preparing a large file take a while: the window goes on painting
    // meanwhile. The worker is made there and lives on this thread from then on.
    QThread* const home = QThread::currentThread();
    std::shared_ptr<SessionWorker> worker;
    ShotlistImport::Outcome imported;
    Platform::runOffMainThread([&] {
        const QString name =
            userFile.isEmpty() ? ShotlistFile::canonicalText(QUuid::createUuid()) : workingCopyName(userFile);
        // On failure the copy goes out of scope and takes the partial file with it.
        std::shared_ptr<const WorkingCopy> copy =
            WorkingCopy::makeEmpty(name, ContentType::shotlist().preferredFilenameExtension);
        try {
            imported = ShotlistImport::fill(userFile, copy->path(), environment.vfs);
            throwIfStopped();
            logger().debug("Creating copy of database at %s", copy->path());
            // The document's folder goes to the migrations, so that an older document's
            // folder paths become bookmarks rather than being dropped.
            auto made = std::make_shared<SessionWorker>(QUrl::fromLocalFile(copy->path()), liveFolders,
                                                        documentFolder, copy, std::move(environment));
            made->moveWithStatusToThread(home);
            worker = std::move(made);
        } catch (const Platform::Sql::DatabaseError& error) {
            throwForTheCopysDisk(error, copy->path());
            throw;
        }
    });
    // Stopped once the copy was made: the worker goes, and its copy with it.
    throwIfStopped();
    std::unique_ptr<ShotlistDocument> document(new ShotlistDocument(std::move(worker), false));
    const QString fileName = QFileInfo(userFile).fileName();
    if (!imported.leftOut.isEmpty()) {
        document->addOpenNotice(
            QStringLiteral("“%1” holds things another program added.").arg(fileName),
            QStringLiteral("Tessery works without them and leaves them out when it saves: %1.")
                .arg(listedNames(imported.leftOut)));
    }
    if (imported.outputFilesReferringToNothing > 0) {
        const std::int64_t count = imported.outputFilesReferringToNothing;
        logger().notice("%s lists %ld output files of capture files or patterns it no longer holds", userFile,
                        static_cast<long>(count));
        document->addOpenNotice(
            count == 1 ? QStringLiteral("“%1” lists an output file of a capture file or pattern it no longer "
                                        "holds.")
                             .arg(fileName)
                       : QStringLiteral("“%1” lists %2 output files of capture files or patterns it no "
                                        "longer holds.")
                             .arg(fileName, formatCount(count)),
            QStringLiteral("They belong to no shot. Tessery keeps them as they are."));
    }
    if (imported.captureFilesOfShotsGone > 0) {
        const std::int64_t count = imported.captureFilesOfShotsGone;
        logger().notice("%s lists %ld capture files of shots it no longer holds", userFile,
                        static_cast<long>(count));
        document->addOpenNotice(
            count == 1
                ? QStringLiteral("“%1” lists a capture file of a shot it no longer holds.").arg(fileName)
                : QStringLiteral("“%1” lists %2 capture files of shots it no longer holds.")
                      .arg(fileName, formatCount(count)),
            QStringLiteral("Tessery shows them among the files of no shot, in Unassigned Files."));
    }
    // Read as that program has committed it so far; what it writes from now on is not
    // in the window, and a save here replaces it.
    if (WorkingCopy::isHeldByAnotherProgram(userFile)) {
        logger().notice("%s is open in another program", userFile);
        document->addOpenNotice(
            QStringLiteral("“%1” is open in another program.").arg(fileName),
            QStringLiteral("Tessery shows what that program has saved so far. Changes it makes from now on "
                           "are not in this window, and saving here replaces them."));
    }
    return document;
}

QStringList ShotlistDocument::readableContentTypes() {
    return {ContentType::shotlist().identifier};
}

QStringList ShotlistDocument::writableContentTypes() {
    return {ContentType::shotlist().identifier};
}

Platform::DocumentType ShotlistDocument::documentType(Platform::UserDefaults& defaults,
                                                      std::shared_ptr<PresetManager> presetManager,
                                                      const DocumentEnvironment& environment) {
    Platform::DocumentType type;
    type.identifier = ContentType::shotlist().identifier;
    type.preferredExtension = ContentType::shotlist().preferredFilenameExtension;
    type.lockFolder = openDocumentLockFolder();
    // Another program's commits may sit in the write-ahead log, not yet in the file.
    type.companionSuffixes = {QStringLiteral("-wal")};
    type.makeNew = [&defaults, presetManager, environment]() -> std::unique_ptr<Platform::Document> {
        return makeNew(defaults, presetManager, environment);
    };
    type.makeFromFile = [&defaults, environment](const Platform::ReadConfiguration& configuration)
        -> std::unique_ptr<Platform::Document> { return open(configuration, defaults, environment); };
    return type;
}

std::shared_ptr<Platform::Sql::DatabaseQueue> ShotlistDocument::snapshot(const QString&) const {
    std::shared_ptr<Platform::Sql::DatabaseQueue> copy = Platform::Sql::DatabaseQueue::inMemory();
    logger().debug("Creating snapshot of database");
    m_worker->dbQueue().backup(*copy);
    return copy;
}

std::shared_ptr<DatabaseFileWrapper>
ShotlistDocument::fileWrapper(std::shared_ptr<Platform::Sql::DatabaseQueue> snapshot,
                              const Platform::WriteConfiguration&) const {
    return std::make_shared<DatabaseFileWrapper>(std::move(snapshot));
}

std::shared_ptr<const Platform::FileWrapper>
ShotlistDocument::fileWrapperForSaving(const Platform::WriteConfiguration& configuration) {
    // Told before the snapshot is taken, so that what the snapshot holds is caught up at
    // least to it.
    OwedCatchUps::Owed owed = m_worker->monitor().shotLocations().owedNow();
    std::shared_ptr<const Platform::FileWrapper> wrapper =
        fileWrapper(snapshot(configuration.contentType), configuration);
    const Platform::MutexLocker lock(m_owedWhenSavedMutex);
    m_owedWhenSaved = std::move(owed);
    return wrapper;
}

void ShotlistDocument::saved(const QString& path) {
    std::optional<OwedCatchUps::Owed> owed;
    {
        const Platform::MutexLocker lock(m_owedWhenSavedMutex);
        owed = std::exchange(m_owedWhenSaved, std::nullopt);
    }
    if (!owed) {
        return;
    }
    const QString failed = QStringLiteral("What the capture folder is owed could not be kept.");
    CaptureFolderRebuild& locations = m_worker->monitor().shotLocations();
    try {
        const std::optional<OwedCatchUps::DocumentFile> file = OwedCatchUps::fileAt(m_worker->uuid(), path);
        if (!file) {
            throw Platform::Error(failed,
                                  QStringLiteral("“%1” is not there.").arg(QDir::toNativeSeparators(path)));
        }
        // A save puts a new file in the old one's place: its state is the old one's.
        OwedCatchUps::keep(*file, *owed, locations.keptFileAt(path));
        locations.noteKept(path, *file);
        m_worker->warningPassed(failed);
    } catch (const Platform::Error& error) {
        logger().error("Could not keep what %s owes its capture folder: %s", path, Platform::describe(error));
        QStringList reason{
            error.failureReason(),
            QStringLiteral("When the document is next opened, what changed in the capture folder "
                           "since %1 may not be read again, and a folder at its path that is not "
                           "the one its files were counted in may not be told apart.")
                .arg(QLocale().toString(owed->since.toLocalTime(), QLocale::ShortFormat)),
            error.recoverySuggestion()};
        reason.removeAll(QString());
        m_worker->warnUser(failed, reason.join(u' '));
    }
}

} // namespace Tessery
