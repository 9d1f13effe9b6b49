/*
 * Keeps a session database in step with a capture folder on disk. The constructor creates a
 * file-system event stream on the folder, takes its event groups and starts a thread whose run
 * hands each event to handle. startMonitoring starts the stream; stopMonitoring and the destructor
 * stop it and close the groups, which ends run's loop. handle sends folder events to
 * updateShotFolder and, when shotlist updates are on, file events to addFile, removeFile,
 * reconcileRenamedFile or updateMetadata, each working inside a read or write on the shared
 * database queue and logging its failures instead of throwing them. A lost-events flag triggers
 * rescan, which compares a fresh walk of the folder with the stored capture-file paths.
 */
#include "app/document/StorageCoordinator.h"

#include "app/document/SessionWorker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "platform/uti/TypeIdentifiers.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotURL.h"
#include "session_core/indexing/CaptureAssignment.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/CaptureOneMetadataSources.h"
#include "session_core/indexing/OutputGeneration.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace Tessery {

namespace {

using Driftwatch::StreamEventFlag;
using Keelstone::CaptureFile;
using Keelstone::CaptureOneMetadata;
using Keelstone::MatchingPattern;
using Keelstone::Shot;
using Keelstone::ShotURL;
using Platform::Sql::Database;

const Platform::Logger& logger() {
    // One logger for every coordinator, built on first use.
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("StorageCoordinator"));
    return instance;
}

QString lastComponent(const QUrl& url) {
    QString path = url.path();
    // Trailing slashes are dropped first, so "/shots/A/" gives "A"; a path with no slash is
    // returned whole.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString withoutExtension(const QString& name) {
    // Only the last dot counts: "a.b.cr3" gives "a.b", a name with no dot comes back unchanged,
    // and ".cos" gives an empty name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool isSettingsFile(const std::optional<QString>& contentType) {
    // Matches the lower-cased extension that ResourceValues::read derives, so "X.COS" counts; a
    // missing type does not.
    return contentType == QStringLiteral("cos");
}

std::optional<CaptureFile> captureFileAt(Database& db, const QString& path) {
    // path is relative to the capture folder, as every caller gets it from relativePath.
    return CaptureFile::all().filter(QStringLiteral("path = ?"), {path}).fetchOne(db);
}

CaptureOneMetadata readMetadata(const QUrl& url) {
    CaptureOneMetadata metadata(url);
    // Sidecar errors propagate here; updateMetadata's own catch handles them.
    Keelstone::readSidecars(metadata);
    return metadata;
}

} // namespace

StorageCoordinator::ResourceValues StorageCoordinator::ResourceValues::read(const QUrl& url) {
    const QString path = url.toLocalFile();
    struct stat status {};
    // lstat describes a symbolic link itself, not its target, so a link is neither folder nor
    // regular file here; a failure throws with the file name and the errno text.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        const int code = errno;
        throw Platform::Error(QStringLiteral("The file “%1” couldn’t be read: %2")
                                  .arg(lastComponent(url), QString::fromLocal8Bit(std::strerror(code))));
    }
    ResourceValues values;
    values.name = lastComponent(url);
    values.isDirectory = S_ISDIR(status.st_mode);
    if (S_ISREG(status.st_mode)) {
        // Left empty for anything that is not a regular file, so folders and links have no size.
        values.fileSize = static_cast<std::int64_t>(status.st_size);
    }
    values.isHidden = values.name.startsWith(QLatin1Char('.'));
    const qsizetype dot = values.name.lastIndexOf(QLatin1Char('.'));
    // Order matters: folder first, then raw detection by path, then the lower-cased extension, but
    // only when the dot is neither the first nor the last character; "notes.TXT" gives "txt",
    // while ".cos" and "a." give no type.
    if (values.isDirectory) {
        values.contentType = QStringLiteral("folder");
    } else if (Platform::isRawImage(path)) {
        values.contentType = QStringLiteral("raw");
    } else if (dot > 0 && dot + 1 < values.name.size()) {
        values.contentType = values.name.mid(dot + 1).toLower();
    }
    return values;
}

std::shared_ptr<StorageCoordinator>
StorageCoordinator::create(QUrl captureFolder, std::optional<QUrl> outputFolder,
                           Platform::Sql::DatabaseQueue& dbQueue, std::optional<QString> documentName,
                           bool shotlistUpdates, std::optional<QString> testFolderName) {
    // Only a Platform::Error, thrown when the stream cannot be made, becomes nullptr; other
    // exceptions propagate.
    try {
        return std::make_shared<StorageCoordinator>(Private{}, std::move(captureFolder),
                                                    std::move(outputFolder), dbQueue, std::move(documentName),
                                                    shotlistUpdates, std::move(testFolderName));
    } catch (const Platform::Error&) {
        return nullptr;
    }
}

StorageCoordinator::StorageCoordinator(Private, QUrl captureFolder, std::optional<QUrl> outputFolder,
                                       Platform::Sql::DatabaseQueue& dbQueue,
                                       std::optional<QString> documentName, bool shotlistUpdates,
                                       std::optional<QString> testFolderName)
    : m_captureFolder(std::move(captureFolder))
    , m_outputFolder(std::move(outputFolder))
    , m_dbQueue(dbQueue)
    , m_documentName(std::move(documentName))
    , m_shotlistUpdates(shotlistUpdates)
    , m_testFolderName(std::move(testFolderName)) {
    m_captureFolderPath = m_captureFolder.toLocalFile();
    // The trailing '/' stops relativePath from taking a sibling folder such as "/Shoot2/x" as
    // lying inside "/Shoot".
    if (!m_captureFolderPath.endsWith(QLatin1Char('/'))) {
        m_captureFolderPath += QLatin1Char('/');
    }
    m_stream = Driftwatch::FileSystemStream::create(QList<QUrl>{m_captureFolder}, 0.0,
                                                    Driftwatch::StreamCreateFlags::standard);
    if (!m_stream) {
        logger().error("Could not create a stream for %s!", lastComponent(m_captureFolder));
        throw Platform::Error(QStringLiteral("Could not create a stream"));
    }
    // Subscribed before the stream can start, so that no early batch finds nobody.
    m_groups = m_stream->eventGroups();
    // The thread starts last, after every member that run and handle read has been set.
    m_loop = std::thread([this] { run(); });
}

StorageCoordinator::~StorageCoordinator() {
    // Closing the groups is what ends run's loop, so the join below can return.
    m_stream->stop();
    m_groups->close();
    if (m_loop.joinable()) {
        m_loop.join();
    }
}

void StorageCoordinator::run() {
    // Events are handled one at a time on this thread, in the order they arrive, so a slow
    // database write delays every later event.
    while (const std::optional<Driftwatch::EventGroup> group = m_groups->next()) {
        for (const Driftwatch::FSEvent& event : group->events) {
            handle(event);
        }
    }
}

void StorageCoordinator::startMonitoring() {
    logger().notice("Beginning to monitor %s", lastComponent(m_captureFolder));
    m_stream->start();
}

void StorageCoordinator::stopMonitoring() {
    logger().notice("Stopping monitoring %s", lastComponent(m_captureFolder));
    // Also ends run's loop; events after this are not handled.
    m_stream->stop();
    m_groups->close();
}

QString StorageCoordinator::relativePath(const QUrl& url) const {
    const QString path = url.toLocalFile();
    // A path outside the capture folder is returned whole and absolute; with folder "/Shoot/",
    // "/Shoot/A/1.cr3" gives "A/1.cr3".
    return path.startsWith(m_captureFolderPath) ? path.mid(m_captureFolderPath.size()) : path;
}

bool StorageCoordinator::isExcluded(const QString& relativePath) const {
    // Skipping empty parts means doubled or leading slashes add no components.
    const QStringList components = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const std::optional<QString> testFolder =
        m_testFolderName ? std::optional(m_testFolderName->normalized(QString::NormalizationForm_C))
                         : std::nullopt;
    for (qsizetype index = 0; index < components.size(); ++index) {
        const QString& component = components[index];
        // A component starting with a dot excludes the path, whether it is a folder or the file
        // itself.
        if (component.startsWith(QLatin1Char('.'))) {
            return true;
        }
        // Only folders, meaning every component but the last, are checked against CaptureOne and
        // the test folder; a file named CaptureOne is kept.
        const bool isFolder = index + 1 < components.size();
        if (isFolder && (component == QStringLiteral("CaptureOne") ||
                         (testFolder && component.normalized(QString::NormalizationForm_C) == *testFolder))) {
            return true;
        }
    }
    return false;
}

void StorageCoordinator::handle(const Driftwatch::FSEvent& event) {
    // Names whose part before the extension starts with "temp" (case-sensitive) are ignored
    // completely, folder events included.
    if (withoutExtension(lastComponent(event.url)).startsWith(QStringLiteral("temp"))) {
        return;
    }
    const StreamEventFlag flags = event.event;
    logger().notice("Event Path: '%s', %s", relativePath(event.url), flags.debugDescription());
    // mustScanSubDirs takes priority over every other flag in the same event.
    if (flags.contains(StreamEventFlag::mustScanSubDirs)) {
        // The service lost events: the folder is walked again so nothing is missed.
        rescan();
        return;
    }
    // Folder events update shot folders even when shotlist updates are off; only the file cases
    // below depend on m_shotlistUpdates.
    if (flags.contains(StreamEventFlag::itemIsDir)) {
        logger().info("Event URL is directory, updating shot");
        updateShotFolder(event.url);
    }
    if (!m_shotlistUpdates) {
        return;
    }
    // Checked in the order removed, created, renamed, modified, so an event carrying several of
    // these flags takes only the first branch that matches.
    if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemRemoved)) {
        logger().info("Event URL is a deleted file, removing file");
        removeFile(event.url);
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemCreated)) {
        logger().info("Event URL is a created file, adding file");
        addFile(event.url);
        // A settings file written before the watch of its new folder was in place is
        // reported by that folder's scan as created, complete, and never as modified.
        if (lastComponent(event.url).endsWith(QStringLiteral(".cos"), Qt::CaseInsensitive) &&
            QFileInfo(event.url.toLocalFile()).size() > 0) {
            updateMetadata(event.url);
        }
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemRenamed)) {
        logger().info("File has been renamed, reconcile the shotlist");
        reconcileRenamedFile(event.url);
        updateMetadata(event.url);
    } else if (flags.contains(StreamEventFlag::itemIsFile | StreamEventFlag::itemModified)) {
        logger().info("Event URL is a modified file, updating metadata");
        updateMetadata(event.url);
    }
}

void StorageCoordinator::updateShotFolder(const QUrl& url) {
    // Existence is checked before the write and outside the queue.
    const bool exists = QFileInfo::exists(url.toLocalFile());
    try {
        m_dbQueue.write([&](Database& db) {
            // Only folders stored as a shot's URL are affected; other folders are logged and
            // ignored.
            std::optional<ShotURL> row = ShotURL::find(url, db);
            if (!row) {
                logger().debug("No shot for path %s", url.toString());
                return;
            }
            logger().notice("Found shot %ld for path %s", row->shotlistID, url.toString());
            logger().info("Watched folder %s for shot %ld has %s", lastComponent(url), row->shotlistID,
                          exists ? QStringLiteral("appeared") : QStringLiteral("been deleted"));
            // Keyed by shotlistID, so every shotURL row of that shot gets the flag, not only the
            // row for this path.
            db.execute(QStringLiteral("UPDATE shotURL SET pathExists = ? WHERE shotlistID = ?"),
                       {exists, row->shotlistID});
        });
    } catch (const std::exception& error) {
        logger().error("Failed to update shot with error: %@", Platform::describe(error));
    }
}

void StorageCoordinator::addFile(const QUrl& url) {
    const QString path = relativePath(url);
    try {
        // Throws when the file is already gone; the catch below logs it.
        const ResourceValues values = ResourceValues::read(url);
        // Only raw images are added to the shotlist; a file with no content type also stops here.
        if (values.contentType != QStringLiteral("raw")) {
            logger().notice("Not adding to shotlist file %s, it's not a raw image", path);
            return;
        }
        if (isExcluded(path)) {
            logger().notice("Not adding to shotlist file %s, the capture-folder index leaves it out", path);
            return;
        }
        logger().info("Adding file at %s to shotlist", path);
        CaptureOneMetadata metadata(url);
        try {
            // A sidecar failure is logged and the file is still added, with whatever metadata was
            // read.
            Keelstone::readSidecars(metadata);
        } catch (const std::exception& error) {
            logger().error("Failed to read metadata for new file %s: %s", path, Platform::describe(error));
        }
        m_dbQueue.write([&](Database& db) {
            Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
            // The capture pattern is read inside the write, so matching uses the pattern that is
            // stored at that moment.
            const MatchingPattern capturePattern = MatchingPattern::capturePattern(db);
            const Quillmark::PatternItems items = tokenManager.decode(capturePattern.pattern);
            std::optional<Shot> shot;
            // Shots are tried in name order and the first match wins: when two shots match, the
            // one whose name sorts first gets the file.
            for (const Shot& candidate : Shot::all().orderByName().fetchAll(db)) {
                if (Keelstone::matches(path, candidate, capturePattern, items, tokenManager,
                                       m_documentName)) {
                    shot = candidate;
                    break;
                }
            }
            // A file that matches no shot is still stored, with no shot assigned.
            std::optional<CaptureFile> file = CaptureFile::create(
                path, shot ? shot->id : std::nullopt, metadata, CaptureFile::ResourceValues{values.fileSize});
            if (!file) {
                logger().error("Failed to create new file %s", path);
                return;
            }
            // A stored file of the same path is replaced, with its outputs.
            db.execute(QStringLiteral("DELETE FROM captureFile WHERE path = ?"), {path});
            // Cleared so the insert assigns a new rowid, which is then read back because
            // generateOutputFile uses the file's id.
            file->id = std::nullopt;
            Platform::Sql::insert(db, *file);
            file->id = db.lastInsertedRowID();
            logger().notice("Created capture file %s for shot %s", path,
                            shot ? shot->name : QStringLiteral("none"));
            if (!shot) {
                return;
            }
            // Outputs are generated only for a file with a shot: at most one per output pattern,
            // and only when the pattern yields one.
            for (const MatchingPattern& pattern : MatchingPattern::filterIsOutput(true).fetchAll(db)) {
                if (const auto output = Keelstone::generateOutputFile(
                        db, *shot, *file, pattern, m_outputFolder, tokenManager, m_documentName)) {
                    logger().notice("Created output file %s", output->description());
                }
            }
            // The status is recomputed after the outputs exist.
            shot->updateStatus(db);
        });
    } catch (const std::exception& error) {
        logger().error("Failed to save file at %s to shotlist: %s", path, Platform::describe(error));
    }
}

void StorageCoordinator::removeFile(const QUrl& url) {
    const QString path = relativePath(url);
    try {
        m_dbQueue.write([&](Database& db) {
            const std::optional<CaptureFile> file = captureFileAt(db, path);
            if (!file) {
                return;
            }
            // The shot is fetched before the delete, because the row that links to it is gone
            // afterwards.
            std::optional<Shot> shot = file->assignedShot().fetchOne(db);
            db.execute(QStringLiteral("DELETE FROM captureFile WHERE id = ?"), {*file->id});
            if (shot) {
                shot->updateStatus(db);
            }
        });
    } catch (const std::exception& error) {
        logger().error("Failed to remove url %s from file list: %s", lastComponent(url),
                       Platform::describe(error));
    }
}

void StorageCoordinator::reconcileRenamedFile(const QUrl& url) {
    // Whether the path exists now decides the case: a name that is present is added, one that is
    // gone is removed.
    if (QFileInfo::exists(url.toLocalFile())) {
        logger().notice("%s does exists, adding to shotlist", lastComponent(url));
        addFile(url);
    } else {
        logger().notice("%s does not exist, removing from shotlist", lastComponent(url));
        removeFile(url);
    }
}

void StorageCoordinator::updateMetadata(const QUrl& url) {
    try {
        const ResourceValues values = ResourceValues::read(url);
        // Continues only with a content type and a known false isHidden, so dot-files and files
        // with no extension are ignored.
        if (!values.contentType || !values.isHidden || *values.isHidden) {
            return;
        }
        QUrl target = url;
        const bool isSettings = isSettingsFile(values.contentType);
        if (isSettings) {
            // <folder>/CaptureOne/Settings…/<RAW name>.cos describes <folder>/<RAW name>.
            QString folder = url.toLocalFile();
            // Drops three components: the file name, the Settings folder and CaptureOne.
            // "/S/A/CaptureOne/Settings1/1.cr3.cos" becomes "/S/A", giving the target
            // "/S/A/1.cr3".
            for (int drop = 0; drop < 3; ++drop) {
                folder = folder.left(folder.lastIndexOf(QLatin1Char('/')));
            }
            target = QUrl::fromLocalFile(folder + QLatin1Char('/') + withoutExtension(values.name));
        }
        const QString path = relativePath(target);
        logger().info("Searching for capture file with path %s", path);
        // A read comes first so that an unknown file costs no write and no sidecar parsing.
        const bool known = m_dbQueue.read([&](Database& db) { return captureFileAt(db, path).has_value(); });
        if (!known) {
            logger().error("Could not find capture file for %s", path);
            return;
        }
        // Read outside the queue; a failure here skips the update and is logged by the catch
        // below.
        const CaptureOneMetadata metadata = readMetadata(target);
        // Only the metadata columns (and a RAW file's size) of the row that still has
        // this path: a row deleted meanwhile is not brought back, its shot and outputs stay.
        const bool updated = m_dbQueue.write([&](Database& db) {
            // Looked up again by path, because the row may have been removed between the read
            // above and this write.
            std::optional<CaptureFile> file = captureFileAt(db, path);
            if (!file) {
                return false;
            }
            file->updateMetadata(metadata);
            QSet<QString> columns{CaptureFile::columnName(Keelstone::CaptureFileColumn::starRating),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::colorTag),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::exposureDate),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::exposureAperture),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::exposureShutterSpeed),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::exposureISO),
                                  CaptureFile::columnName(Keelstone::CaptureFileColumn::metadataSource)};
            // A file written in place appeared with the size it had then; its writer
            // closing it is when the size is final.
            if (!isSettings && values.fileSize) {
                // A settings file's size never overwrites the RAW file's size.
                file->fileSize = *values.fileSize;
                columns << CaptureFile::columnName(Keelstone::CaptureFileColumn::fileSize);
            }
            Platform::Sql::update(db, *file, columns);
            return true;
        });
        if (updated) {
            logger().notice("Updated metadata of %s", path);
        }
    } catch (const std::exception& error) {
        logger().error("Failed to update metadata of %s: %s", lastComponent(url), Platform::describe(error));
    }
}

void StorageCoordinator::rescan() {
    logger().notice("Rescanning %s after lost file events", lastComponent(m_captureFolder));
    if (m_shotlistUpdates) {
        try {
            const std::vector<Keelstone::WalkedFile> found =
                Keelstone::walkCaptureFolder(m_captureFolderPath, m_testFolderName, logger());
            QSet<QString> onDisk;
            for (const Keelstone::WalkedFile& file : found) {
                onDisk.insert(file.path);
            }
            const QSet<QString> stored = m_dbQueue.read([](Database& db) {
                QSet<QString> paths;
                for (const CaptureFile& file : CaptureFile::all().fetchAll(db)) {
                    paths.insert(file.path);
                }
                return paths;
            });
            // Removals come before additions. Each goes through removeFile or addFile with its own
            // write and its own catch, so one failure does not stop the rest.
            for (const QString& path : stored) {
                if (!onDisk.contains(path)) {
                    removeFile(QUrl::fromLocalFile(m_captureFolderPath + path));
                }
            }
            for (const Keelstone::WalkedFile& file : found) {
                // Files that are already stored are not read again, so metadata changes made while
                // events were lost stay as they were stored.
                if (!stored.contains(file.path)) {
                    addFile(QUrl::fromLocalFile(m_captureFolderPath + file.path));
                }
            }
        } catch (const std::exception& error) {
            logger().error("Failed to rescan %s: %s", lastComponent(m_captureFolder),
                           Platform::describe(error));
        }
    }
    // Runs even when shotlist updates are off, as folder events do in handle.
    try {
        const std::vector<ShotURL> rows =
            m_dbQueue.read([](Database& db) { return ShotURL::all().fetchAll(db); });
        for (const ShotURL& row : rows) {
            // Checks each shot folder's existence again, one write per row.
            updateShotFolder(row.path);
        }
    } catch (const std::exception& error) {
        logger().error("Failed to update shot with error: %@", Platform::describe(error));
    }
}

std::shared_ptr<StorageCoordinator> makeCaptureFolderCoordinator(const Keelstone::DocumentSettings& settings,
                                                                 const SessionWorker& worker) {
    // No capture folder means no coordinator; create also returns nullptr when the stream cannot
    // be made.
    if (!settings.captureFolder) {
        return nullptr;
    }
    return StorageCoordinator::create(*settings.captureFolder, settings.outputFolder, worker.dbQueue(),
                                      worker.documentName(), worker.enableLiveFolders(),
                                      settings.testFolderName);
}

} // namespace Tessery
