#include "app/document/SessionWorker.h"
#include "app/document/StorageCoordinator.h"
#include "app/document/WorkingCopy.h"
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

void SessionWorker::noteWriteFailure(const StorageCoordinator* coordinator,
                                     const Platform::Sql::DatabaseError* error) {
    if (error == nullptr) {
        m_toldWriteFailure.compare_exchange_strong(coordinator, nullptr);
        return;
    }
    if (m_toldWriteFailure.exchange(coordinator) == coordinator) {
        return;
    }
    QStringList reason{error->description(), error->failureReason(),
                       QStringLiteral("Files that arrive meanwhile are kept and recorded as soon as the "
                                      "document can be written again.")};
    reason.removeAll(QString());
    warnUser(QStringLiteral("New capture files can’t be recorded."), reason.join(u' '));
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
        if (previous) {
            previous->stopMonitoring();
        }
        const std::shared_ptr<StorageCoordinator> coordinator = makeCaptureFolderCoordinator(settings, *this);
        // A catch-up the replaced watcher had not finished goes on in the new one, asked
        // for before the new one takes over so that the sign stays up across the change.
        std::optional<std::optional<QDateTime>> catchUp =
            previous ? previous->unfinishedCatchUp() : std::nullopt;
        // The first build with an opened document's location: its capture folder may have
        // changed while it was closed (since it was last saved).
        if (location && m_catchUpOnFirstLocation.exchange(false) && !catchUp) {
            const QFileInfo saved(location->toLocalFile());
            catchUp.emplace(saved.exists() ? std::optional(saved.lastModified()) : std::nullopt);
        }
        if (coordinator) {
            coordinator->startMonitoring();
            if (catchUp) {
                coordinator->catchUp(*catchUp);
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

bool SessionWorker::shotLocationCacheIsCurrent() const {
    return m_shotLocationCacheLiveFolders == (enableLiveFolders() ? 1 : 0);
}

} // namespace Tessery
