/*
 * Prepares the shotlist and capture-file reports and exports a prepared one. Each operation sets a
 * fresh progress object and raises `working` on the calling thread. It then runs its slow part
 * through WorkerTasks and posts the outcome back to the main thread through onMain, which drops
 * the post once this object has gone. A prepared report replaces the held one through
 * setShotlistReport, which announces the change and frees the old report in another task. Failures
 * while preparing are logged and warned here, while export failures go to the caller's handler.
 */
#include "app/document/worker/DocumentReports.h"

#include "app/data/reports/CaptureFileReport.h"
#include "app/data/reports/ShotlistReport.h"
#include "app/document/ReportFile.h"
#include "app/document/worker/OnMainWhile.h"
#include "app/document/worker/OperationProgress.h"
#include "app/document/worker/OperationWarnings.h"
#include "app/document/worker/WindowState.h"
#include "app/document/worker/WorkerLog.h"
#include "app/document/worker/WorkerTasks.h"
#include "platform/concurrency/MainThread.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"

#include <QPointer>
#include <QThread>

namespace Tessery {

DocumentReports::DocumentReports(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks,
                                 OperationWarnings& warnings, WindowState& window,
                                 OperationProgress& progress)
    : m_queue(queue)
    , m_tasks(tasks)
    , m_warnings(warnings)
    , m_window(window)
    , m_progress(progress) {}

// Shared by both preparations: `read` runs inside the task, so a std::exception it throws lowers
// `working` and warns the user instead of reaching the caller.
std::shared_future<void> DocumentReports::prepareReport(std::function<std::shared_ptr<ReportBox>()> read) {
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
            // `working` is lowered on main, where it was raised, while the warning is passed
            // straight from the task, since OperationWarnings takes any thread.
            endWorkingOnMain();
            m_warnings.warnUser(QStringLiteral("The report could not be made."), std::current_exception());
            return;
        }
        // The sheet closes before the save dialog opens.
        onMain([box](DocumentReports& reports) {
            Platform::assertMainThread();
            reports.m_window.endWorking();
            reports.setShotlistReport(box);
            reports.m_window.setRaised(WindowRequest::presentReportExporter, true);
        });
    });
}

std::shared_future<void> DocumentReports::prepareShotlistReport() {
    Platform::assertMainThread();
    workerLog().notice("Preparing shotlist report");
    return prepareReport([this] {
        return m_queue.read([](Platform::Sql::Database& db) {
            return std::make_shared<ReportBox>(std::make_shared<ShotlistReport>(ShotlistReport::read(db)));
        });
    });
}

std::shared_future<void> DocumentReports::prepareCaptureFileReport() {
    Platform::assertMainThread();
    workerLog().notice("Preparing capture file report");
    return prepareReport([this] {
        // The selection is copied into a local that the read callback captures by reference, which
        // holds because m_queue.read returns its result before this lambda ends.
        const ContentViewSelection selection = m_window.navigation();
        return m_queue.read([&](Platform::Sql::Database& db) {
            return std::make_shared<ReportBox>(makeCaptureFileReport(db, selection));
        });
    });
}

std::shared_future<void> DocumentReports::exportReport(ReportBox::Export format, const QString& path,
                                                       QObject* context, ExportHandler done) {
    std::shared_ptr<Keelstone::Progress> exporting = Keelstone::Progress::make();
    exporting->setDescription(QStringLiteral("Exporting Report"));
    m_progress.setProgress(std::move(exporting));
    m_window.beginWorking();
    // Any exception from saving is caught and kept, then handed to `done` on main. A receiver
    // destroyed meanwhile, or an empty handler, skips the call, but `working` is lowered either
    // way.
    return m_tasks.start([this, format = std::move(format), path, receiver = QPointer<QObject>(context),
                          done = std::move(done)] {
        std::exception_ptr failure;
        try {
            saveReport(format, path);
        } catch (...) {
            failure = std::current_exception();
        }
        onMain([receiver, done, failure](DocumentReports& reports) {
            Platform::assertMainThread();
            reports.m_window.endWorking();
            if (receiver && done) {
                done(failure);
            }
        });
    });
}

// A shot selection filters by that shot's ID and the missing-output view by missing output, while
// any other kind passes neither filter. For example, kind shot with ID 7 gives read(db, 7, false).
ReportBox DocumentReports::makeCaptureFileReport(Platform::Sql::Database& db,
                                                 const ContentViewSelection& navigation) {
    std::optional<std::int64_t> shotID;
    bool missingOutputOnly = false;
    if (navigation.kind == ContentViewSelection::Kind::shot) {
        shotID = navigation.shotID;
    } else if (navigation.kind == ContentViewSelection::Kind::missingOutput) {
        missingOutputOnly = true;
    }
    return ReportBox(
        std::make_shared<CaptureFileReport>(CaptureFileReport::read(db, shotID, missingOutputOnly)));
}

void DocumentReports::setShotlistReport(std::shared_ptr<ReportBox> report) {
    // The old report is taken out before the signal, so a slot reading shotlistReport() sees the
    // new one while the old one lives only in `previous`.
    std::shared_ptr<ReportBox> previous = std::exchange(m_shotlistReport, std::move(report));
    if (QThread::currentThread() == thread()) {
        emit shotlistReportChanged();
    } else {
        // Dropped when the room has gone by then.
        QMetaObject::invokeMethod(
            this, [this] { emit shotlistReportChanged(); }, Qt::QueuedConnection);
    }
    // The first report set has no predecessor to free.
    if (previous) {
        // A report of every capture file takes a while to free: not on the main thread.
        m_tasks.start([previous = std::move(previous)]() mutable { previous.reset(); });
    }
}

void DocumentReports::onMain(std::function<void(DocumentReports&)> body) {
    onMainWhile(*this, std::move(body));
}

void DocumentReports::endWorkingOnMain() {
    onMain([](DocumentReports& reports) {
        Platform::assertMainThread();
        reports.m_window.endWorking();
    });
}

} // namespace Tessery
