/*
 * Finds a shot's folder in the database and hands it to the file manager or to m_captureOne. It
 * also lists the capture folder's folders in a background task. Each folder action runs on the
 * main thread through actOnShotFolder. That helper reads through m_queue and calls shotFolderURL,
 * which checks the cached path against the stored capture folder and throws if the folder lies
 * outside it. Any exception is logged and passed to m_warnings, so it does not escape.
 * listShotFolders copies its arguments into the task and posts the result back to the main thread.
 */
#include "app/document/worker/ShotFolderActions.h"

#include "app/document/FileManagerReveal.h"
#include "app/document/worker/OperationWarnings.h"
#include "app/document/worker/WorkerLog.h"
#include "app/document/worker/WorkerState.h"
#include "app/document/worker/WorkerTasks.h"
#include "platform/concurrency/MainThread.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDir>
#include <QPointer>

namespace Tessery {

ShotFolderActions::ShotFolderActions(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks,
                                     OperationWarnings& warnings, CaptureOne::CaptureOne& captureOne,
                                     WorkerState& state)
    : m_queue(queue)
    , m_tasks(tasks)
    , m_warnings(warnings)
    , m_captureOne(captureOne)
    , m_state(state) {}

namespace {

// Trailing slashes are chopped first, but the lone root slash is kept. So "/a/b/" gives "b", and
// "/" gives "" because lastIndexOf finds index 0 and mid(1) is empty. The log lines that use this
// value mark it public, and only this last name goes into them.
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
    // cleanPath resolves "." and ".." before the compare, so "/cap/../other" no longer counts as
    // being under "/cap". Skipping empty parts makes "/cap/" and "/cap" equal.
    const QStringList inner =
        QDir::cleanPath(folder.toLocalFile()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList outer =
        QDir::cleanPath(captureFolder.toLocalFile()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Compares a prefix of whole components. "/cap/shot" is inside "/cap", but "/capture2" is not,
    // because "capture2" differs from "cap". A URL that is not a local file is refused whatever
    // its path.
    return folder.isLocalFile() && inner.size() >= outer.size() && inner.mid(0, outer.size()) == outer;
}

} // namespace

// Runs inside the read that actOnShotFolder opens on m_queue. The location from m_state is the key
// for both the cached path and the settings row.
QUrl ShotFolderActions::shotFolderURL(Platform::Sql::Database& db, const Keelstone::Shot& shot) const {
    const std::optional<QUrl> location = m_state.databaseURL();
    const QUrl folder = Keelstone::cachedShotPath(shot, db, Keelstone::sessionTokenManager(), location);
    const Keelstone::DocumentSettings settings =
        Keelstone::DocumentSettings::find(db, Keelstone::documentBaseURL(location));
    // The cache holds what was stored: a folder outside the capture folder is never
    // handed to the file manager or to Capture One.
    if (!settings.captureFolder || !isInside(folder, *settings.captureFolder)) {
        workerLog().error("Refusing folder %s, it lies outside the capture folder", folder.toLocalFile());
        // This error reaches the catch in actOnShotFolder, which logs it once more through the
        // action's own failure logger and warns the user.
        throw Platform::Error(QStringLiteral("The shot folder lies outside the capture folder."));
    }
    return folder;
}

namespace {

// One action on a shot's folder: the folder is read, then handed to `act`; a failure to read
// or act is logged through `logFailure` and told to the user with `warning`.
void actOnShotFolder(const ShotFolderActions& actions, Platform::Sql::DatabaseQueue& queue,
                     OperationWarnings& warnings, const Keelstone::Shot& shot, const QString& warning,
                     const std::function<void(const std::exception&)>& logFailure,
                     const std::function<void(const QUrl&)>& act) {
    try {
        // The read runs first and its result goes to act, so act is never called if the read
        // throws. An exception from inside act is caught by the same handler, so read failures and
        // act failures both show the same warning text.
        act(queue.read([&](Platform::Sql::Database& db) { return actions.shotFolderURL(db, shot); }));
    } catch (const std::exception& error) {
        logFailure(error);
        // std::current_exception passes on the exception that was caught, so the warning can carry
        // its details.
        warnings.warnUser(warning, std::current_exception());
    }
}

// Shared by openInFinder and openInCaptureOne. setCaptureFolder and the two favorite actions log
// their failures with the shot's name instead.
void logUnreadLocation(const std::exception& error) {
    workerLog().error("Failed to read shot folder location: %s", Platform::describe(error));
}

} // namespace

void ShotFolderActions::openInFinder(const Keelstone::Shot& shot) {
    Platform::assertMainThread();
    actOnShotFolder(*this, m_queue, m_warnings, shot, QStringLiteral("The shot’s folder could not be shown."),
                    logUnreadLocation, [](const QUrl& folder) {
                        workerLog().info("Opening folder '%{public}s' in Finder", lastComponent(folder));
                        revealInFileManager(folder);
                    });
}

void ShotFolderActions::openInCaptureOne(const Keelstone::Shot& shot) {
    Platform::assertMainThread();
    actOnShotFolder(*this, m_queue, m_warnings, shot,
                    QStringLiteral("The shot’s folder could not be opened in Capture One."),
                    logUnreadLocation, [this](const QUrl& folder) {
                        workerLog().info("Opening folder '%{public}s' in Capture One", lastComponent(folder));
                        // When m_captureOne is not running, the folder is still resolved and the
                        // log line is still written, but nothing is sent and no warning is shown.
                        if (m_captureOne.isRunning()) {
                            m_captureOne.activateCaptureOne();
                            m_captureOne.browseFolder(folder);
                        }
                    });
}

void ShotFolderActions::setCaptureFolder(const Keelstone::Shot& shot) {
    Platform::assertMainThread();
    actOnShotFolder(
        *this, m_queue, m_warnings, shot,
        QStringLiteral("The shot’s folder could not be set as Capture One’s capture folder."),
        [&shot](const std::exception& error) {
            workerLog().error("Failed to set %s as capture folder: %s", shot.name, Platform::describe(error));
        },
        [this](const QUrl& folder) {
            if (m_captureOne.isRunning()) {
                // Passed as a local file path, not as a URL like the other calls.
                m_captureOne.setCaptureFolder(folder.toLocalFile());
            }
        });
}

void ShotFolderActions::addFavorite(const Keelstone::Shot& shot) {
    Platform::assertMainThread();
    actOnShotFolder(
        *this, m_queue, m_warnings, shot,
        QStringLiteral("The shot’s folder could not be added to Capture One’s favorites."),
        [&shot](const std::exception& error) {
            workerLog().error("Failed to add %s to favorites: %s", shot.name, Platform::describe(error));
        },
        [this](const QUrl& folder) {
            workerLog().info("Adding folder '%{public}s' to Capture One favorites", lastComponent(folder));
            if (m_captureOne.isRunning()) {
                // A one-element list built from the resolved folder.
                m_captureOne.addFavorites({folder});
            }
        });
}

void ShotFolderActions::removeFavorite(const Keelstone::Shot& shot) {
    Platform::assertMainThread();
    actOnShotFolder(
        *this, m_queue, m_warnings, shot,
        QStringLiteral("The shot’s folder could not be removed from Capture One’s favorites."),
        [&shot](const std::exception& error) {
            workerLog().error("Failed to remove %s from favorites: %s", shot.name, Platform::describe(error));
        },
        [this](const QUrl& folder) {
            workerLog().info("Removing folder '%{public}s' from Capture One favorites",
                             lastComponent(folder));
            if (m_captureOne.isRunning()) {
                m_captureOne.removeFavorites({folder});
            }
        });
}

std::shared_future<void>
ShotFolderActions::listShotFolders(const QUrl& captureFolder, const std::optional<QString>& testFolderName,
                                   QObject* context, std::function<void(const ShotFolderListing&)> done) {
    // The task copies captureFolder, testFolderName and done, so it keeps nothing that points back
    // to the caller's arguments once this returns.
    return m_tasks.start(
        [captureFolder, testFolderName, receiver = QPointer<QObject>(context), done = std::move(done)] {
            ShotFolderListing listing;
            try {
                listing = Keelstone::shotFolders(captureFolder, testFolderName);
            } catch (...) {
                // Any exception, not only a std::exception, is stored as the listing's error. So
                // done still runs while the receiver lives, even when listing fails.
                listing = std::current_exception();
            }
            Platform::runOnMain([receiver, done, listing = std::move(listing)] {
                // Checked on the main thread when the result is delivered. If context was
                // destroyed after the task started, done is skipped and the listing is dropped.
                if (receiver) {
                    done(listing);
                }
            });
        });
}

} // namespace Tessery
