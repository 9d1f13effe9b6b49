#pragma once

#include "app/data/reports/ReportBox.h"
#include "app/document/ContentViewSelection.h"
#include "app/document/DocumentActions.h"
#include "app/document/worker/WorkerSide.h"
#include "platform/concurrency/ThreadRole.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace Platform::Sql {
class Database;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

class OperationProgress;
class OperationWarnings;
class WindowState;
class WorkerTasks;

// The reports: the shotlist's and the capture files' read in a task, held for the
// exporter, and written to the file the user chose. Each logs its failure and never
// throws. The report held announces its change on the thread the room lives on (the
// worker's).
class DocumentReports : public QObject, private DocumentActions::Reports {
    Q_OBJECT

public:
    // The face a view starts this room's operations through, the only way to it.
    DocumentActions::Reports& face() { return *this; }
    DocumentReports(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks, OperationWarnings& warnings,
                    WindowState& window, OperationProgress& progress);

    DocumentReports(const DocumentReports&) = delete;
    DocumentReports& operator=(const DocumentReports&) = delete;

    // Preparing reads the report in a task, raising `working` meanwhile, and then holds it
    // and raises presentReportExporter. Main thread.
    std::shared_future<void> prepareShotlistReport() override;
    std::shared_future<void> prepareCaptureFileReport() override;
    const std::shared_ptr<ReportBox>& shotlistReport() const REQUIRES(Platform::mainThread) {
        return m_shotlistReport;
    }
    void setShotlistReport(std::shared_ptr<ReportBox> report) REQUIRES(Platform::mainThread);
    // Builds the report's text in the export's form and writes it to `path` in a task,
    // raising `working` meanwhile: a report of every capture file takes a while. `done`
    // gets the failure, or null once the file is written, on the main thread while
    // `context` lives. Main thread.
    using ExportHandler = std::function<void(std::exception_ptr)>;
    std::shared_future<void> exportReport(ReportBox::Export format, const QString& path, QObject* context,
                                          ExportHandler done) REQUIRES(Platform::mainThread);
    static ReportBox makeCaptureFileReport(Platform::Sql::Database& db,
                                           const ContentViewSelection& navigation);

signals:
    void shotlistReportChanged();

private:
    // Reads a report in a task with `working` raised, then holds it and raises
    // presentReportExporter. Main thread.
    std::shared_future<void> prepareReport(std::function<std::shared_ptr<ReportBox>()> read)
        REQUIRES(Platform::mainThread);
    // Posts `body` to the main thread while the room lives.
    void onMain(std::function<void(DocumentReports&)> body);
    // From an operation's task: lowers `working` on the main thread.
    void endWorkingOnMain();

    Platform::Sql::DatabaseQueue& m_queue;
    WorkerTasks& m_tasks;
    OperationWarnings& m_warnings;
    WindowState& m_window;
    OperationProgress& m_progress;
    std::shared_ptr<ReportBox> m_shotlistReport GUARDED_BY(Platform::mainThread);
};

} // namespace Tessery
