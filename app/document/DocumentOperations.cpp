/*
 * Carries out the worker's operations that reach outside the database: showing shot folders and
 * capture files in the file manager or Capture One, preparing and exporting reports, and creating
 * capture folders on disk. Each reads what it needs through the queue first. Stored shot-folder
 * and capture-file paths that lead out of the capture folder named in the settings are refused.
 * Longer jobs run as tasks of WorkerTasks and return the task's shared future. Their results come
 * back to the main thread through onMain or Platform::runOnMain, each guarded so that a destroyed
 * object or context is skipped. The progress sheet and the window's working state are begun on the
 * calling thread and ended on the main thread.
 */
#include "app/document/DocumentOperations.h"

#include "app/data/reports/CaptureFileReport.h"
#include "app/data/reports/ShotlistReport.h"
#include "app/document/FileManagerReveal.h"
#include "app/document/OperationProgress.h"
#include "app/document/OperationWarnings.h"
#include "app/document/ReportFile.h"
#include "app/document/ShotFolder.h"
#include "app/document/WindowState.h"
#include "app/document/WorkerLog.h"
#include "app/document/WorkerState.h"
#include "app/document/WorkerTasks.h"
#include "capture_one/capture_one/CaptureOne.h"
#include "platform/concurrency/MainThread.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/indexing/ShotFolders.h"
#include "session_core/tokens/KeelstoneContent.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace Tessery {

// Every collaborator is kept by reference: all of them must outlive this object, including the
// tasks it has started, which use them through `this`.
DocumentOperations::DocumentOperations(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks,
                                       OperationWarnings& warnings, WindowState& window,
                                       OperationProgress& progress, CaptureFolderMonitor& monitor,
                                       CaptureOne::CaptureOne& captureOne, const LiveClock& clock,
                                       WorkerState& state)
    : m_queue(queue)
    , m_tasks(tasks)
    , m_warnings(warnings)
    , m_window(window)
    , m_progress(progress)
    , m_monitor(monitor)
    , m_captureOne(captureOne)
    , m_clock(clock)
    , m_state(state) {}

// Derived from the database URL each time it is called, so it follows a document that was saved or
// moved since; it is absent for a document never saved.
std::optional<QUrl> DocumentOperations::baseURL() const {
    return Keelstone::documentBaseURL(m_state.databaseURL());
}

namespace {

// Trailing slashes are dropped first, so /cap/Shot A/ gives "Shot A". A lone "/" keeps its slash,
// and then yields an empty name.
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
    // cleanPath resolves "." and ".." by text alone, so /cap/x/../../etc is compared as /etc.
    // Splitting drops empty components.
    const QStringList inner =
        QDir::cleanPath(folder.toLocalFile()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList outer =
        QDir::cleanPath(captureFolder.toLocalFile()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Compared component by component, not as a string prefix: /cap/A is inside /cap, while
    // /capture2 is not, though it begins with the same letters.
    return folder.isLocalFile() && inner.size() >= outer.size() && inner.mid(0, outer.size()) == outer;
}

} // namespace

// Runs inside a queue read on the caller's thread. It throws when the settings name no capture
// folder or when the cached folder lies outside it; actOnShotFolder catches either case and turns
// it into a user warning.
QUrl DocumentOperations::shotFolderURL(Platform::Sql::Database& db, const Keelstone::Shot& shot) const {
    const std::optional<QUrl> location = m_state.databaseURL();
    // The location is read once, so the shot path and the settings are both resolved against the
    // same database URL.
    const QUrl folder = Keelstone::cachedShotPath(shot, db, Keelstone::sessionTokenManager(), location);
    const Keelstone::DocumentSettings settings =
        Keelstone::DocumentSettings::find(db, Keelstone::documentBaseURL(location));
    // The cache holds what was stored: a folder outside the capture folder is never
    // handed to the file manager or to Capture One.
    if (!settings.captureFolder || !isInside(folder, *settings.captureFolder)) {
        workerLog().error("Refusing folder %s, it lies outside the capture folder", folder.toLocalFile());
        throw Platform::Error(QStringLiteral("The shot folder lies outside the capture folder."));
    }
    return folder;
}

namespace {

// One action on a shot's folder: the folder is read, then handed to `act`; a failure to read
// or act is logged through `logFailure` and told to the user with `warning`.
void actOnShotFolder(const DocumentOperations& operations, Platform::Sql::DatabaseQueue& queue,
                     OperationWarnings& warnings, const Keelstone::Shot& shot, const QString& warning,
                     const std::function<void(const std::exception&)>& logFailure,
                     const std::function<void(const QUrl&)>& act) {
    try {
        // The read completes, synchronously, before `act` runs. An exception from the read or from
        // `act` ends up in the same handler; failures that are not a std::exception pass through
        // uncaught.
        act(queue.read([&](Platform::Sql::Database& db) { return operations.shotFolderURL(db, shot); }));
    } catch (const std::exception& error) {
        logFailure(error);
        // current_exception is still valid here because we are inside the handler, so the user
        // sees the same error that was logged.
        warnings.warnUser(warning, std::current_exception());
    }
}

void logUnreadLocation(const std::exception& error) {
    workerLog().error("Failed to read shot folder location: %s", Platform::describe(error));
}

} // namespace

// Every shot-folder action shares one shape: a warning text, a logger for failures, and what to do
// with the folder once it has been read and checked.
void DocumentOperations::openInFinder(const Keelstone::Shot& shot) {
    actOnShotFolder(*this, m_queue, m_warnings, shot, QStringLiteral("The shot’s folder could not be shown."),
                    logUnreadLocation, [](const QUrl& folder) {
                        workerLog().info("Opening folder '%{public}s' in Finder", lastComponent(folder));
                        revealInFileManager(folder);
                    });
}

void DocumentOperations::openInCaptureOne(const Keelstone::Shot& shot) {
    actOnShotFolder(*this, m_queue, m_warnings, shot,
                    QStringLiteral("The shot’s folder could not be opened in Capture One."),
                    logUnreadLocation, [this](const QUrl& folder) {
                        workerLog().info("Opening folder '%{public}s' in Capture One", lastComponent(folder));
                        // When Capture One is not running, the action is logged but nothing else
                        // happens, and no warning is given.
                        if (m_captureOne.isRunning()) {
                            m_captureOne.activateCaptureOne();
                            m_captureOne.browseFolder(folder);
                        }
                    });
}

void DocumentOperations::setCaptureFolder(const Keelstone::Shot& shot) {
    actOnShotFolder(
        *this, m_queue, m_warnings, shot,
        QStringLiteral("The shot’s folder could not be set as Capture One’s capture folder."),
        [&shot](const std::exception& error) {
            workerLog().error("Failed to set %s as capture folder: %s", shot.name, Platform::describe(error));
        },
        [this](const QUrl& folder) {
            // Capture One receives a plain file path here, while the favorites calls below receive
            // URLs.
            if (m_captureOne.isRunning()) {
                m_captureOne.setCaptureFolder(folder.toLocalFile());
            }
        });
}

void DocumentOperations::addFavorite(const Keelstone::Shot& shot) {
    actOnShotFolder(
        *this, m_queue, m_warnings, shot,
        QStringLiteral("The shot’s folder could not be added to Capture One’s favorites."),
        [&shot](const std::exception& error) {
            workerLog().error("Failed to add %s to favorites: %s", shot.name, Platform::describe(error));
        },
        [this](const QUrl& folder) {
            workerLog().info("Adding folder '%{public}s' to Capture One favorites", lastComponent(folder));
            if (m_captureOne.isRunning()) {
                m_captureOne.addFavorites({folder});
            }
        });
}

void DocumentOperations::removeFavorite(const Keelstone::Shot& shot) {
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

namespace {

using Platform::Sql::Database;

// SQLite limits the bound values of one statement; ids are read in chunks of this many.
constexpr std::size_t idsPerStatement = 500;

// The cleaned file path of `relative` under `folder`, or nullopt when it leaves it.
std::optional<QString> pathInside(const QString& folder, const QString& relative) {
    // Both the root and the joined path are cleaned first, so "a/../b.jpg" under /cap becomes
    // /cap/b.jpg, and "../x" becomes /x, which fails the prefix test.
    const QString root = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
    // The prefix carries a trailing slash so that /cap2/f never counts as inside /cap. A root of
    // "/" already ends in a slash.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // An absolute stored path is refused outright rather than joined; the folder itself, without a
    // file below it, also fails the prefix test.
    if (QDir::isAbsolutePath(relative) || !path.startsWith(prefix)) {
        return std::nullopt;
    }
    return path;
}

// Who hears of a failure: the handler, while the context it was given with lives. The
// guard is taken on the calling thread, before the context can go.
struct FailureReport {
    QPointer<QObject> context;
    // Tells "no context was given", in which case the handler is always called, apart from "the
    // context was given and has since been destroyed", in which case the QPointer reads null and
    // the handler is skipped.
    bool hasContext = false;
    DocumentOperations::FailureHandler handler;

    // The QPointer is set here, on the caller's thread, while the context is known to be alive.
    FailureReport(QObject* context, DocumentOperations::FailureHandler handler)
        : context(context)
        , hasContext(context != nullptr)
        , handler(std::move(handler)) {}

    // Posts `error` to the handler on the main thread.
    void send(std::exception_ptr error) const {
        if (!handler) {
            return;
        }
        // The whole report is copied into the posted call, so it no longer depends on the task
        // that sent it.
        Platform::runOnMain([report = *this, error] {
            if (!report.hasContext || report.context) {
                report.handler(error);
            }
        });
    }
};

} // namespace

std::vector<QUrl> DocumentOperations::selectedCaptureFileURLs(Database& db,
                                                              const std::optional<QUrl>& baseURL,
                                                              const std::set<std::int64_t>& ids) {
    // The settings are read first: without a capture folder, no stored path could be checked, so
    // nothing is returned and no statement runs.
    const Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, baseURL);
    if (!settings.captureFolder || ids.empty()) {
        return {};
    }
    const QString folder = settings.captureFolder->toLocalFile();
    std::vector<QUrl> urls;
    // The ordered set becomes a vector so that it can be cut into index ranges; the ids stay in
    // ascending order.
    std::vector<std::int64_t> all(ids.begin(), ids.end());
    for (std::size_t start = 0; start < all.size(); start += idsPerStatement) {
        const std::size_t end = std::min(all.size(), start + idsPerStatement);
        QStringList placeholders;
        Platform::Sql::StatementArguments arguments;
        for (std::size_t i = start; i < end; ++i) {
            placeholders << QStringLiteral("?");
            arguments.append(all[i]);
        }
        // Only the placeholders are spliced into the SQL text; the ids themselves are bound as
        // arguments.
        const auto paths =
            db.fetchValues<QString>(QStringLiteral("SELECT path FROM captureFile WHERE id IN (%1)")
                                        .arg(placeholders.join(QLatin1Char(','))),
                                    arguments);
        for (const QString& path : paths) {
            // A stored path that leaves the capture folder never reaches the file
            // manager or Capture One.
            const std::optional<QString> inside = pathInside(folder, path);
            // A refused path is logged and skipped; the rest still reach the caller, who is not
            // told that any were left out.
            if (!inside) {
                workerLog().error("Refusing file %s, it lies outside the capture folder", path);
                continue;
            }
            urls.push_back(QUrl::fromLocalFile(*inside));
        }
    }
    return urls;
}

std::shared_future<void> DocumentOperations::revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) {
    // The base URL is taken now, on the caller's thread; the task uses this copy even if the
    // document is saved elsewhere meanwhile.
    const std::optional<QUrl> base = baseURL();
    return m_tasks.start([this, ids, base] {
        std::vector<QUrl> urls;
        try {
            // A failed read is only logged: the user gets no warning, and the future becomes ready
            // as usual.
            urls = m_queue.read([&](Database& db) { return selectedCaptureFileURLs(db, base, ids); });
        } catch (...) {
            workerLog().error("Failed to read shot folder location: %s",
                              Platform::describe(std::current_exception()));
            return;
        }
        workerLog().info("Opening %{public}ld folder(s) in Finder", static_cast<long>(urls.size()));
        // Called even when no URL is left after the checks.
        revealInFileManager(urls);
    });
}

std::shared_future<void> DocumentOperations::openFilesInCaptureOne(const std::set<std::int64_t>& ids,
                                                                   QObject* context,
                                                                   FailureHandler onFailure) {
    const std::optional<QUrl> base = baseURL();
    // Built before the task starts, so the context's guard exists before the context has a chance
    // to be destroyed.
    const FailureReport report(context, std::move(onFailure));
    return m_tasks.start([this, ids, base, report] {
        try {
            const std::vector<QUrl> urls =
                m_queue.read([&](Database& db) { return selectedCaptureFileURLs(db, base, ids); });
            // No ids, no capture folder, or only refused paths: the task ends quietly, with no
            // failure report.
            if (urls.empty()) {
                return;
            }
            // Files are grouped by their full folder (two folders may share a name), each
            // group selected in its own folder, groups in the order their first file came.
            std::vector<std::pair<QString, QStringList>> groups;
            // With /cap/A/x.jpg, /cap/B/y.jpg and /cap/A/z.jpg this gives two groups, /cap/A
            // holding x and z and /cap/B holding y. Each file is searched for linearly among the
            // groups.
            for (const QUrl& url : urls) {
                const QFileInfo file(url.toLocalFile());
                const QString folder = file.absolutePath();
                auto group = std::find_if(groups.begin(), groups.end(),
                                          [&](const auto& entry) { return entry.first == folder; });
                if (group == groups.end()) {
                    groups.emplace_back(folder, QStringList{});
                    group = std::prev(groups.end());
                }
                // completeBaseName drops only the last suffix: x.jpg gives x, and x.tar.gz gives
                // x.tar.
                group->second << file.completeBaseName();
            }
            workerLog().info("Opening %ld files(s) in Capture One", static_cast<long>(urls.size()));
            // When Capture One is not running, this returns after logging, without reporting a
            // failure.
            if (!m_captureOne.isRunning()) {
                return;
            }
            m_captureOne.activateCaptureOne();
            for (const auto& [folder, names] : groups) {
                m_captureOne.selectVariants(names, QUrl::fromLocalFile(folder));
            }
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            workerLog().error("Failed to read shot folder location: %s", Platform::describe(error));
            // Any failure, whether reading or talking to Capture One, reaches the handler on the
            // main thread, provided the context is still alive.
            report.send(error);
        }
    });
}

// The progress and the working state are set on the calling thread before the task starts; every
// path through the task ends working again, through endWorkingOnMain on failure and through onMain
// on success.
std::shared_future<void> DocumentOperations::prepareReport(std::function<std::shared_ptr<ReportBox>()> read) {
    // Reading every capture file's row takes a while: the progress sheet says so.
    std::shared_ptr<Keelstone::Progress> preparing = Keelstone::Progress::make();
    preparing->setDescription(QStringLiteral("Preparing Report"));
    m_progress.setProgress(std::move(preparing));
    m_window.beginWorking();
    return m_tasks.start([this, read = std::move(read)] {
        std::shared_ptr<ReportBox> box;
        try {
            box = read();
        } catch (const std::exception& failure) {
            workerLog().error("Error making report: %s", Platform::describe(failure));
            endWorkingOnMain();
            // The warning follows the end of working, so the sheet is not left open behind it.
            m_warnings.warnUser(QStringLiteral("The report could not be made."), std::current_exception());
            return;
        }
        // The sheet closes before the save dialog opens.
        onMain([box](DocumentOperations& operations) {
            Platform::assertMainThread();
            operations.m_window.endWorking();
            operations.setShotlistReport(box);
            operations.m_window.setRaised(WindowRequest::presentReportExporter, true);
        });
    });
}

std::shared_future<void> DocumentOperations::prepareShotlistReport() {
    workerLog().notice("Preparing shotlist report");
    return prepareReport([this] {
        // The whole shotlist is read in one queue read and wrapped as a ReportBox.
        return m_queue.read([](Platform::Sql::Database& db) {
            return std::make_shared<ReportBox>(std::make_shared<ShotlistReport>(ShotlistReport::read(db)));
        });
    });
}

std::shared_future<void> DocumentOperations::prepareCaptureFileReport() {
    workerLog().notice("Preparing capture file report");
    return prepareReport([this] {
        // The navigation is read when the task runs, not when the report is asked for, so a
        // selection changed in between is the one that counts.
        const ContentViewSelection selection = m_window.navigation();
        return m_queue.read([&](Platform::Sql::Database& db) {
            return std::make_shared<ReportBox>(makeCaptureFileReport(db, selection));
        });
    });
}

std::shared_future<void> DocumentOperations::exportReport(ReportBox::Export format, const QString& path,
                                                          QObject* context, ExportHandler done) {
    std::shared_ptr<Keelstone::Progress> exporting = Keelstone::Progress::make();
    exporting->setDescription(QStringLiteral("Exporting Report"));
    m_progress.setProgress(std::move(exporting));
    m_window.beginWorking();
    // The context is turned into a QPointer here, on the caller's thread. `done` is called on the
    // main thread with a null pointer on success, and only while the receiver still lives.
    return m_tasks.start([this, format = std::move(format), path, receiver = QPointer<QObject>(context),
                          done = std::move(done)] {
        std::exception_ptr failure;
        try {
            saveReport(format, path);
        } catch (...) {
            failure = std::current_exception();
        }
        onMain([receiver, done, failure](DocumentOperations& operations) {
            Platform::assertMainThread();
            // Working ends even when the receiver is gone or no handler was given.
            operations.m_window.endWorking();
            if (receiver && done) {
                done(failure);
            }
        });
    });
}

ReportBox DocumentOperations::makeCaptureFileReport(Platform::Sql::Database& db,
                                                    const ContentViewSelection& navigation) {
    std::optional<std::int64_t> shotID;
    bool missingOutputOnly = false;
    // A shot selection limits the report to that shot, and the missing-output view limits it to
    // files without output; any other kind reports every capture file.
    if (navigation.kind == ContentViewSelection::Kind::shot) {
        shotID = navigation.shotID;
    } else if (navigation.kind == ContentViewSelection::Kind::missingOutput) {
        missingOutputOnly = true;
    }
    return ReportBox(
        std::make_shared<CaptureFileReport>(CaptureFileReport::read(db, shotID, missingOutputOnly)));
}

DocumentOperations::ExportInputs DocumentOperations::readExportInputs(Platform::Sql::Database& db,
                                                                      const std::optional<QUrl>& baseURL) {
    // A read cannot store the default capture pattern: it stands in unstored.
    ExportInputs inputs{Keelstone::Shot::all().fetchAll(db),
                        Keelstone::MatchingPattern::capturePatternOrDefault(db),
                        Keelstone::DocumentSettings::find(db, baseURL)};
    return inputs;
}

std::shared_future<void> DocumentOperations::exportCaptureFolders() {
    workerLog().notice("Preparing capture folder export");
    Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    // The token manager is captured by reference and the document name is taken now, on the
    // caller's thread, before the task runs.
    return m_tasks.start([this, &tokenManager, base = baseURL(),
                          documentName = Keelstone::documentName(m_state.databaseURL())] {
        std::optional<ExportInputs> inputs;
        try {
            inputs = m_queue.read([&](Platform::Sql::Database& db) { return readExportInputs(db, base); });
        } catch (const std::exception& failure) {
            workerLog().error("Error exporting folders: %s", Platform::describe(failure));
            // A failed read and a missing capture folder are only logged: the user sees no
            // warning.
            return;
        }
        if (!inputs->settings.captureFolder) {
            workerLog().error("Capture folder is not set, can't export folders.");
            return;
        }
        const QString captureFolder = inputs->settings.captureFolder->toLocalFile();
        // The pattern is decoded once and then rendered for each shot.
        const Quillmark::PatternItems tokens = tokenManager.decode(inputs->capturePattern.pattern);
        std::int64_t exported = 0;
        QStringList leftOut;
        try {
            for (const Keelstone::Shot& shot : inputs->shots) {
                const Keelstone::KeelstoneContent context(shot, std::nullopt, inputs->capturePattern.name,
                                                          documentName, false);
                // Each shot is rendered with no capture file and the pattern's name; the rendered
                // text is split into folder components.
                const QString rendered = tokenManager.renderTokens(tokens, context);
                const auto components = ShotFolder::components(rendered);
                if (!components) {
                    // A name that would lead out of the capture folder, or to an unnamed folder.
                    workerLog().error(
                        "Skipping the folder of shot %s: '%s' is not a folder inside the capture folder.",
                        shot.name, rendered);
                    leftOut << QStringLiteral("\u201C%1\u201D").arg(shot.name);
                    continue;
                }
                // Folders are created one after another: an exception stops the loop, leaving the
                // earlier folders in place, and only logs, even if shots had already been left
                // out.
                ShotFolder::create(captureFolder, *components);
                ++exported;
            }
        } catch (const std::exception& failure) {
            workerLog().error("Error exporting folders: %s", Platform::describe(failure));
            return;
        }
        workerLog().info("Exported %ld capture folders.", exported);
        // The export reports success otherwise: the user would look for folders that are not there.
        if (!leftOut.isEmpty()) {
            m_warnings.warnUser(
                (leftOut.size() == 1 ? QStringLiteral("The shot %1 got no capture folder.")
                                     : QStringLiteral("The shots %1 got no capture folders."))
                    .arg(leftOut.join(QStringLiteral(", "))),
                QStringLiteral("Put into the capture pattern, its name or set list gives no folder inside "
                               "the capture folder: a folder name can’t be empty, “.” or “..”. Rename the "
                               "shot, or give it a set list, to give it a folder."));
        }
    });
}

void DocumentOperations::setShotlistReport(std::shared_ptr<ReportBox> report) {
    // The old report is swapped out before the signal, so listeners already read the new one.
    std::shared_ptr<ReportBox> previous = std::exchange(m_shotlistReport, std::move(report));
    // The signal is emitted directly on the object's own thread; from any other thread it is
    // queued, and Qt drops the queued call if this object is destroyed first.
    if (QThread::currentThread() == thread()) {
        emit shotlistReportChanged();
    } else {
        // Dropped when the room has gone by then.
        QMetaObject::invokeMethod(
            this, [this] { emit shotlistReportChanged(); }, Qt::QueuedConnection);
    }
    if (previous) {
        // A report of every capture file takes a while to free: not on the main thread.
        m_tasks.start([previous = std::move(previous)]() mutable { previous.reset(); });
    }
}

void DocumentOperations::onMain(std::function<void(DocumentOperations&)> body) {
    // The QPointer is taken now and tested on the main thread, so a body queued just before the
    // room is destroyed never runs.
    Platform::runOnMain([operations = QPointer<DocumentOperations>(this), body = std::move(body)] {
        if (operations) {
            body(*operations);
        }
    });
}

} // namespace Tessery
