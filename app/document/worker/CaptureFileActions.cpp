/*
 * Turns a set of capture-file ids into file URLs and hands them either to the file manager or to
 * Capture One, each action running as a worker task. selectedCaptureFileURLs reads the capture
 * folder from the document settings and the stored paths in chunks, and keeps only paths that stay
 * inside that folder. The base URL is read on the calling thread before the task starts, and the
 * ids are copied into the task. Capture One failures go back to the caller through a FailureReport
 * posted to the main thread; reveal failures are only logged.
 */
#include "app/document/worker/CaptureFileActions.h"

#include "app/document/FileManagerReveal.h"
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

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace Tessery {

CaptureFileActions::CaptureFileActions(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks,
                                       CaptureOne::CaptureOne& captureOne, WorkerState& state)
    : m_queue(queue)
    , m_tasks(tasks)
    , m_captureOne(captureOne)
    , m_state(state) {}

// Derived from the worker state's database URL. Both actions call it on the calling thread, before
// their task starts, so the task itself never reads the state.
std::optional<QUrl> CaptureFileActions::baseURL() const {
    return Keelstone::documentBaseURL(m_state.databaseURL());
}

namespace {

using Platform::Sql::Database;

// SQLite limits the bound values of one statement; ids are read in chunks of this many.
constexpr std::size_t idsPerStatement = 500;

// The cleaned file path of `relative` under `folder`, or nullopt when it leaves it.
std::optional<QString> pathInside(const QString& folder, const QString& relative) {
    // Example: folder "/Vol/Caps" with "a/b.CR3" gives "/Vol/Caps/a/b.CR3", which is inside.
    // "../x.CR3" cleans to "/Vol/x.CR3", lacks the prefix and is refused. The prefix's trailing
    // slash keeps a sibling such as "/Vol/CapsOld" from passing. An absolute `relative` is refused
    // even when it names a path inside the folder.
    const QString root = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + relative);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (QDir::isAbsolutePath(relative) || !path.startsWith(prefix)) {
        return std::nullopt;
    }
    return path;
}

// Who hears of a failure: the handler, while the context it was given with lives. The
// guard is taken on the calling thread, before the context can go.
struct FailureReport {
    QPointer<QObject> context;
    // Separates two cases. A handler given with no context is always called. A handler whose
    // context has since been destroyed, so that the QPointer reads null, is skipped.
    bool hasContext = false;
    DocumentActions::CaptureFiles::FailureHandler handler;

    FailureReport(QObject* context, DocumentActions::CaptureFiles::FailureHandler handler)
        : context(context)
        , hasContext(context != nullptr)
        , handler(std::move(handler)) {}

    // Posts `error` to the handler on the main thread.
    void send(std::exception_ptr error) const {
        if (!handler) {
            return;
        }
        // The report is copied into the posted call, so it outlives the task that sends it. Its
        // context is checked there, on the main thread, at the moment the handler would run.
        Platform::runOnMain([report = *this, error] {
            if (!report.hasContext || report.context) {
                report.handler(error);
            }
        });
    }
};

} // namespace

std::vector<QUrl> CaptureFileActions::selectedCaptureFileURLs(Database& db,
                                                              const std::optional<QUrl>& baseURL,
                                                              const std::set<std::int64_t>& ids) {
    // Without a capture folder, or with no ids, no query runs and the result is empty.
    const Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, baseURL);
    if (!settings.captureFolder || ids.empty()) {
        return {};
    }
    const QString folder = settings.captureFolder->toLocalFile();
    std::vector<QUrl> urls;
    // The set yields the ids sorted and without duplicates. Example: 1,200 ids make three
    // statements of 500, 500 and 200 placeholders, each bound to its own slice of `all`.
    std::vector<std::int64_t> all(ids.begin(), ids.end());
    for (std::size_t start = 0; start < all.size(); start += idsPerStatement) {
        const std::size_t end = std::min(all.size(), start + idsPerStatement);
        QStringList placeholders;
        Platform::Sql::StatementArguments arguments;
        for (std::size_t i = start; i < end; ++i) {
            placeholders << QStringLiteral("?");
            arguments.append(all[i]);
        }
        const auto paths =
            db.fetchValues<QString>(QStringLiteral("SELECT path FROM captureFile WHERE id IN (%1)")
                                        .arg(placeholders.join(QLatin1Char(','))),
                                    arguments);
        for (const QString& path : paths) {
            // A stored path that leaves the capture folder never reaches the file
            // manager or Capture One.
            const std::optional<QString> inside = pathInside(folder, path);
            // A refused path only drops itself: the rest of the chunk, and later chunks, are still
            // returned.
            if (!inside) {
                workerLog().error("Refusing file %s, it lies outside the capture folder", path);
                continue;
            }
            urls.push_back(QUrl::fromLocalFile(*inside));
        }
    }
    return urls;
}

std::shared_future<void> CaptureFileActions::revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) {
    const std::optional<QUrl> base = baseURL();
    // Captures `ids` and `base` by copy but `this` by pointer, so the object must outlive the
    // task. On a read failure the error is logged and nothing is revealed; no failure reaches the
    // caller.
    return m_tasks.start([this, ids, base] {
        std::vector<QUrl> urls;
        try {
            urls = m_queue.read([&](Database& db) { return selectedCaptureFileURLs(db, base, ids); });
        } catch (...) {
            workerLog().error("Failed to read shot folder location: %s",
                              Platform::describe(std::current_exception()));
            return;
        }
        workerLog().info("Opening %{public}ld folder(s) in Finder", static_cast<long>(urls.size()));
        revealInFileManager(urls);
    });
}

std::shared_future<void> CaptureFileActions::openFilesInCaptureOne(const std::set<std::int64_t>& ids,
                                                                   QObject* context,
                                                                   FailureHandler onFailure) {
    const std::optional<QUrl> base = baseURL();
    const FailureReport report(context, std::move(onFailure));
    return m_tasks.start([this, ids, base, report] {
        try {
            const std::vector<QUrl> urls =
                m_queue.read([&](Database& db) { return selectedCaptureFileURLs(db, base, ids); });
            // When no stored path lies inside the folder, there is nothing to open and no failure
            // is told.
            if (urls.empty()) {
                return;
            }
            // Files are grouped by their full folder (two folders may share a name), each
            // group selected in its own folder, groups in the order their first file came.
            std::vector<std::pair<QString, QStringList>> groups;
            // Example: "/A/x.CR3", "/B/y.CR3" and "/A/z.CR3" make the groups ("/A", [x, z]) and
            // ("/B", [y]). completeBaseName drops only the last suffix, so "x.1.CR3" gives "x.1".
            // Each lookup is linear over the groups found so far.
            for (const QUrl& url : urls) {
                const QFileInfo file(url.toLocalFile());
                const QString folder = file.absolutePath();
                auto group = std::find_if(groups.begin(), groups.end(),
                                          [&](const auto& entry) { return entry.first == folder; });
                if (group == groups.end()) {
                    groups.emplace_back(folder, QStringList{});
                    group = std::prev(groups.end());
                }
                group->second << file.completeBaseName();
            }
            workerLog().info("Opening %ld files(s) in Capture One", static_cast<long>(urls.size()));
            // When Capture One is not running, the files are only grouped and logged. Nothing is
            // selected and no failure is told.
            if (!m_captureOne.isRunning()) {
                return;
            }
            // Capture One is brought forward once, then each group is selected in its own folder
            // in turn.
            m_captureOne.activateCaptureOne();
            for (const auto& [folder, names] : groups) {
                m_captureOne.selectVariants(names, QUrl::fromLocalFile(folder));
            }
        } catch (...) {
            // Both database errors and errors thrown by the Capture One calls land here. The error
            // is logged and sent to the handler, and the task itself ends without throwing.
            const std::exception_ptr error = std::current_exception();
            workerLog().error("Failed to read shot folder location: %s", Platform::describe(error));
            report.send(error);
        }
    });
}

} // namespace Tessery
