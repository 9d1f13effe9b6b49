/*
 * Shot folder actions resolve a shot's folder through shotFolderURL inside a database read, then
 * hand it to the file manager or to Capture One through m_captureOne. shotFolderURL throws for any
 * folder not under the document's capture folder. Each action catches exceptions, logs them and
 * warns the user. Capture One actions return without a warning when isRunning is false.
 */
#include "app/document/FileManagerReveal.h"
#include "app/document/SessionWorker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "session_core/indexing/ShotFolders.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDir>
#include <QFileInfo>

namespace Tessery {

namespace {

// Trailing slashes are stripped, except when the path is a single character, before the text after
// the last slash is taken. "/a/b//" gives "b", while "/" and an empty path give an empty string.
// Used only for log text.
QString lastComponent(const QUrl& url) {
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Whether the folder lies inside the capture folder, compared by cleaned components.
// The capture folder itself counts: a pattern without a folder part puts every shot
// there.
bool isInside(const QUrl& folder, const QUrl& captureFolder) {
    // Cleaning removes "." and ".." first, so "/Cap/../x" is not taken as inside "/Cap". Whole
    // components are compared, not text. "/Capture/A" is not inside "/Cap", while "/Cap/A/B" is,
    // since [Cap, A, B] starts with [Cap].
    const QStringList inner =
        QDir::cleanPath(folder.toLocalFile()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList outer =
        QDir::cleanPath(captureFolder.toLocalFile()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A folder that is not a local file is never inside, whatever its components.
    return folder.isLocalFile() && inner.size() >= outer.size() && inner.mid(0, outer.size()) == outer;
}

} // namespace

QUrl SessionWorker::shotFolderURL(Platform::Sql::Database& db, const Keelstone::Shot& shot) const {
    const std::optional<QUrl> location = databaseURL();
    const QUrl folder = Keelstone::cachedShotPath(shot, db, Keelstone::sessionTokenManager(), location);
    // When the settings hold no capture folder, every shot folder is refused below, so each action
    // ends in its warning.
    const Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, baseURL(location));
    // The cache holds what was stored: a folder outside the capture folder is never
    // handed to the file manager or to Capture One.
    if (!settings.captureFolder || !isInside(folder, *settings.captureFolder)) {
        logger().error("Refusing folder %s, it lies outside the capture folder", folder.toLocalFile());
        throw Platform::Error(QStringLiteral("The shot folder lies outside the capture folder."));
    }
    return folder;
}

void SessionWorker::openInFinder(const Keelstone::Shot& shot) {
    try {
        const QUrl folder =
            m_dbQueue->read([&](Platform::Sql::Database& db) { return shotFolderURL(db, shot); });
        logger().info("Opening folder '%{public}s' in Finder", lastComponent(folder));
        revealInFileManager(folder);
    } catch (const std::exception& error) {
        logger().error("Failed to read shot folder location: %s", Platform::describe(error));
        warnUser(QStringLiteral("The shot’s folder could not be shown."), std::current_exception());
    }
}

void SessionWorker::openInCaptureOne(const Keelstone::Shot& shot) {
    try {
        const QUrl folder =
            m_dbQueue->read([&](Platform::Sql::Database& db) { return shotFolderURL(db, shot); });
        logger().info("Opening folder '%{public}s' in Capture One", lastComponent(folder));
        // The log line above is written even when Capture One is not running. In that case the
        // action ends here without telling the user.
        if (!m_captureOne->isRunning()) {
            return;
        }
        // Capture One is activated first, then pointed at the folder.
        m_captureOne->activateCaptureOne();
        m_captureOne->browseFolder(folder);
    } catch (const std::exception& error) {
        logger().error("Failed to read shot folder location: %s", Platform::describe(error));
        warnUser(QStringLiteral("The shot’s folder could not be opened in Capture One."),
                 std::current_exception());
    }
}

void SessionWorker::setCaptureFolder(const Keelstone::Shot& shot) {
    try {
        const QUrl folder =
            m_dbQueue->read([&](Platform::Sql::Database& db) { return shotFolderURL(db, shot); });
        // Unlike the other actions, nothing is logged before this check.
        if (!m_captureOne->isRunning()) {
            return;
        }
        // Capture One is given a local path here, while the favorite actions take URLs.
        m_captureOne->setCaptureFolder(folder.toLocalFile());
    } catch (const std::exception& error) {
        logger().error("Failed to set %s as capture folder: %s", shot.name, Platform::describe(error));
        warnUser(QStringLiteral("The shot’s folder could not be set as Capture One’s capture folder."),
                 std::current_exception());
    }
}

void SessionWorker::addFavorite(const Keelstone::Shot& shot) {
    try {
        const QUrl folder =
            m_dbQueue->read([&](Platform::Sql::Database& db) { return shotFolderURL(db, shot); });
        logger().info("Adding folder '%{public}s' to Capture One favorites", lastComponent(folder));
        if (!m_captureOne->isRunning()) {
            return;
        }
        // The single folder is passed as a one-element list.
        m_captureOne->addFavorites({folder});
    } catch (const std::exception& error) {
        logger().error("Failed to add %s to favorites: %s", shot.name, Platform::describe(error));
        warnUser(QStringLiteral("The shot’s folder could not be added to Capture One’s favorites."),
                 std::current_exception());
    }
}

void SessionWorker::removeFavorite(const Keelstone::Shot& shot) {
    try {
        const QUrl folder =
            m_dbQueue->read([&](Platform::Sql::Database& db) { return shotFolderURL(db, shot); });
        logger().info("Removing folder '%{public}s' from Capture One favorites", lastComponent(folder));
        if (!m_captureOne->isRunning()) {
            return;
        }
        // Removal takes the same checked folder that adding does.
        m_captureOne->removeFavorites({folder});
    } catch (const std::exception& error) {
        logger().error("Failed to remove %s from favorites: %s", shot.name, Platform::describe(error));
        warnUser(QStringLiteral("The shot’s folder could not be removed from Capture One’s favorites."),
                 std::current_exception());
    }
}

} // namespace Tessery
