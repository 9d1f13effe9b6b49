#include "app/document/SessionWorker.h"
#include "app/document/WorkingCopy.h"
#include "app/live/StorageCoordinator.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/Record.h"
#include "session_core/database/ShotURL.h"
#include "session_core/indexing/ShotFolders.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace Tessery {

namespace {

// The path with symbolic links resolved as far as it exists, cut into its components.
QStringList canonicalComponents(const QString& path) {
    QString resolved = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString tail;
    // Resolve the longest part that exists; a file not yet written keeps its name.
    while (!resolved.isEmpty() && !QFileInfo::exists(resolved) && resolved != QStringLiteral("/")) {
        const qsizetype slash = resolved.lastIndexOf(QLatin1Char('/'));
        tail = resolved.mid(slash) + tail;
        resolved = slash <= 0 ? QStringLiteral("/") : resolved.left(slash);
    }
    const QString canonical = QFileInfo(resolved).canonicalFilePath();
    return ((canonical.isEmpty() ? resolved : canonical) + tail).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Whether the file lies in a folder working copies may live in.
bool isWorkingCopy(const QUrl& url) {
    const QStringList file = canonicalComponents(url.toLocalFile());
    for (const QString& folder : WorkingCopy::candidateFolders()) {
        const QStringList copies = canonicalComponents(folder);
        if (file.size() > copies.size() && file.mid(0, copies.size()) == copies) {
            return true;
        }
    }
    return false;
}

} // namespace

void SessionWorker::updateDatabaseURL(const std::optional<QUrl>& url) {
    if (!url || !url->isLocalFile() || isWorkingCopy(*url)) {
        logger().error("Refusing to update database URL, it appears to be a temp file.");
        return;
    }
    if (url == m_databaseURL) {
        logger().notice("Database URL is unchanged, skipping cache regeneration.");
        return;
    }
    logger().notice("Database URL has changed, rebuilding shot location cache.");
    setDatabaseURL(url);
    try {
        buildShotLocationCache();
    } catch (const std::exception& error) {
        logger().error("Failed to rebuild shot location cache: %s", Platform::describe(error));
    }
}

QString SessionWorker::writeFailureMessage() {
    return QStringLiteral("New capture files can’t be recorded.");
}

QString SessionWorker::writeFailureResolution() {
    return QStringLiteral("New capture files are recorded again.");
}

void SessionWorker::noteWriteFailure(const StorageCoordinator* coordinator,
                                     const Platform::Sql::DatabaseError* error) {
    if (error == nullptr) {
        // The user was told files can't be recorded: the same watcher has now recorded them.
        if (coordinator != nullptr && m_toldWriteFailure.compare_exchange_strong(coordinator, nullptr)) {
            onMain([](SessionWorker& worker) {
                emit worker.operationWarningResolved(
                    writeFailureMessage(), writeFailureResolution(),
                    QStringLiteral("The capture files that arrived while the document could not be written "
                                   "are recorded."));
            });
        }
        return;
    }
    if (m_toldWriteFailure.exchange(coordinator) == coordinator) {
        return;
    }
    QStringList reason{error->description(), error->failureReason(),
                       QStringLiteral("Files that arrive meanwhile are kept and recorded as soon as the "
                                      "document can be written again.")};
    reason.removeAll(QString());
    warnUser(writeFailureMessage(), reason.join(u' '));
}

void SessionWorker::buildShotLocationCache() {
    logger().notice("Building shot location cache %s folder observation",
                    enableLiveFolders() ? QStringLiteral("with") : QStringLiteral("without"));
    // The replaced watcher goes only after the write: its event loop may be waiting for
    // this very write, and it drains its queue before it ends.
    // Taken inside the write, so two rebuilds in a row each replace the one before.
    std::shared_ptr<StorageCoordinator> previous;
    const bool liveFolders = enableLiveFolders();
    const std::optional<QUrl> location = databaseURL();
    m_dbQueue->write([&](Platform::Sql::Database& db) {
        const Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, baseURL());
        previous = captureFolderCoordinator();
        // Made before the old one stops: over the same folder it takes over the old one's
        // stream, so that no file closed during the change goes unseen.
        std::shared_ptr<StorageCoordinator> coordinator =
            makeCaptureFolderCoordinator(settings, *this, previous.get());
        if (previous) {
            previous->stopMonitoring();
            // The watch limit may not hold the watches of two folders at once.
            if (!coordinator && settings.captureFolder) {
                coordinator = makeCaptureFolderCoordinator(settings, *this);
            }
        }
        // A catch-up the replaced watcher had not finished goes on in the new one, asked
        // for before the new one takes over so that the sign stays up across the change.
        std::optional<CatchUpRequest> catchUp = previous ? previous->unfinishedCatchUp() : std::nullopt;
        // The first build with an opened document's location: its capture folder may have
        // changed while it was closed (since it was last saved).
        if (location && m_catchUpOnFirstLocation.exchange(false) && !catchUp) {
            const QFileInfo saved(location->toLocalFile());
            catchUp = CatchUpRequest{saved.exists() ? std::optional(saved.lastModified()) : std::nullopt,
                                     m_openedByRevert ? CatchUpRequest::Cause::reverting
                                                      : CatchUpRequest::Cause::opening};
        }
        // Monitoring turned off: what arrives until it is on again is found by comparing
        // the folder then, as inotify keeps no history. A second early, so that a file
        // written in the same instant is read again rather than missed.
        if (!catchUp && previous && previous->shotlistUpdates() && coordinator &&
            !coordinator->shotlistUpdates()) {
            catchUp =
                CatchUpRequest{QDateTime::currentDateTime().addSecs(-1), CatchUpRequest::Cause::monitoringOn};
        }
        takeOwedCatchUp(coordinator.get(), catchUp);
        if (coordinator) {
            coordinator->startMonitoring();
            if (catchUp) {
                coordinator->catchUp(catchUp->since, catchUp->cause);
            }
        }
        setCaptureFolderCoordinator(coordinator);
        if (!settings.captureFolder) {
            return;
        }
        Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
        const Keelstone::MatchingPattern capturePattern = Keelstone::MatchingPattern::capturePattern(db);
        const Quillmark::PatternItems items = tokenManager.decode(capturePattern.pattern);
        const std::optional<QString> name = documentName();
        for (const Keelstone::Shot& shot : Keelstone::Shot::all().fetchAll(db)) {
            QUrl folder;
            try {
                folder = Keelstone::shotFolderURL(shot, *settings.captureFolder, capturePattern, items,
                                                  tokenManager, name);
            } catch (const std::exception& error) {
                // One shot without a folder (no set list, a name such as "..") must
                // not cost every other shot its folder; its stale row goes.
                logger().error("Not caching a folder for shot %ld: %s", shot.id.value_or(0),
                               Platform::describe(error));
                db.execute(QStringLiteral("DELETE FROM shotURL WHERE shotlistID = ?"), {shot.id.value_or(0)});
                continue;
            }
            const bool exists = QFileInfo::exists(folder.toLocalFile());
            logger().debug("Caching URL for shot %ld %s", shot.id.value_or(0), folder.toLocalFile());
            Keelstone::ShotURL row(shot.id.value_or(0), folder, exists);
            db.execute(QStringLiteral(
                           "INSERT OR REPLACE INTO shotURL (shotlistID, path, pathExists) VALUES (?, ?, ?)"),
                       {row.shotlistID, Keelstone::ShotURL::folderText(folder), exists});
        }
    });
    m_shotLocationCacheLiveFolders = liveFolders ? 1 : 0;
}

void SessionWorker::takeOwedCatchUp(const StorageCoordinator* coordinator,
                                    std::optional<CatchUpRequest>& catchUp) {
    if (coordinator && !coordinator->shotlistUpdates()) {
        // A watcher that leaves capture files alone would drop it: it waits for the next
        // one that updates the shotlist, from the earliest moment owed.
        if (catchUp) {
            const std::optional<QDateTime> since = catchUp->since;
            const bool earlier = !m_owedCatchUp || m_owedCatchUpFolder != coordinator->captureFolder() ||
                                 (since && (!m_owedCatchUp->since || *since < *m_owedCatchUp->since));
            if (earlier) {
                m_owedCatchUp = CatchUpRequest{since, catchUp->cause};
                m_owedCatchUpFolder = coordinator->captureFolder();
            }
            catchUp.reset();
        }
        return;
    }
    // Another folder is a new start: indexing it is the user's.
    if (coordinator && !catchUp && m_owedCatchUp && m_owedCatchUpFolder == coordinator->captureFolder()) {
        catchUp = m_owedCatchUp;
    }
    if (coordinator) {
        m_owedCatchUp.reset();
    }
}

bool SessionWorker::shotLocationCacheIsCurrent() const {
    return m_shotLocationCacheLiveFolders == (enableLiveFolders() ? 1 : 0);
}

std::shared_ptr<StorageCoordinator> makeCaptureFolderCoordinator(const Keelstone::DocumentSettings& settings,
                                                                 SessionWorker& worker,
                                                                 StorageCoordinator* predecessor) {
    if (!settings.captureFolder) {
        return nullptr;
    }
    std::shared_ptr<StorageCoordinator> coordinator = StorageCoordinator::create(
        *settings.captureFolder, settings.outputFolder, worker.dbQueue(), worker.documentName(),
        worker.enableLiveFolders(), settings.testFolderName, predecessor);
    if (coordinator) {
        // The worker outlives its watchers: it lets them go before its queue.
        coordinator->setPendingEventsHandler([&worker, raw = coordinator.get()](int count, bool catchingUp) {
            worker.notePendingLiveEvents(raw, count, catchingUp);
        });
        // A comparison runs on every open and after every loss of events: the user hears
        // of what it left out once.
        coordinator->setSkippedHandler([&worker](const QString& message, const QString& reason) {
            worker.warnUserOnce(message, reason);
        });
        coordinator->setWriteFailureHandler(
            [&worker, raw = coordinator.get()](const Platform::Sql::DatabaseError* error) {
                worker.noteWriteFailure(raw, error);
            });
    }
    return coordinator;
}

} // namespace Tessery
