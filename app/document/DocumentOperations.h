#pragma once

#include "app/data/reports/ReportBox.h"
#include "app/document/ContentViewSelection.h"
#include "app/document/IndexConsent.h"
#include "app/document/WorkerSide.h"
#include "capture_one/capture_one/CaptureOne.h"
#include "platform/concurrency/ThreadRole.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/MetadataReader.h"
#include "session_core/indexing/ShotFolders.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace Platform::Sql {
class Database;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

class CaptureFolderMonitor;
class LiveClock;
class OperationProgress;
class OperationWarnings;
class WindowState;
class WorkerState;
class WorkerTasks;

// The operations the user starts on the document's files and folders: the capture
// folder's index, the metadata scans, the reassignment, deleting every shot, the shot
// context menu's folder actions, the file table's, the reports and the folder export.
// Each logs its failure and never throws. The report held for the exporter announces its change on
// the thread the room lives on (the worker's).
class DocumentOperations : public QObject {
    Q_OBJECT

public:
    DocumentOperations(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks, OperationWarnings& warnings,
                       WindowState& window, OperationProgress& progress, CaptureFolderMonitor& monitor,
                       CaptureOne::CaptureOne& captureOne, const LiveClock& clock, WorkerState& state);

    DocumentOperations(const DocumentOperations&) = delete;
    DocumentOperations& operator=(const DocumentOperations&) = delete;

    // Background operations. Each returns at once; the future is ready once the
    // operation has ended and its changes to the worker's state have been made on the
    // main thread (for callers that want to wait; the window does not).
    // Index Capture Folder counts the capture folder anew. While the folder is away it
    // changes nothing and says so, each time. When it would remove files counted before
    // (the folder no longer holds them as they were counted), it changes nothing and asks
    // first (indexCaptureFolderQuestion), unless the user agreed to as many removals in
    // that folder (`consent`). The rows of folders it cannot read stay as they were.
    std::shared_future<void> indexCaptureFolder(std::optional<IndexConsent> consent = std::nullopt);
    // Runs `hook` on an index's task once it has counted (or not), before it tells what it
    // did: tests act there, as the folder goes just as an index ends. Empty: none.
    static void setIndexedHookForTesting(std::function<void()> hook);
    std::shared_future<void> scanMetadata();
    // Reads the reader's files outside any transaction, then saves them in one write
    // and sets metadataScanned. Runs on the caller's thread; throws.
    void scanMetadataTimed(const Keelstone::MetadataReader& reader);
    // Reads the metadata of the shots' capture files, raising `working` meanwhile.
    std::shared_future<void> scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots);
    // Reads the files' metadata again and writes it into the rows that still exist.
    std::shared_future<void> scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files);
    std::shared_future<void> deleteAllShots();
    // The first flag leaves `working` alone; the second resets every assignment first.
    std::shared_future<void> reassignCaptureFiles(bool leaveWorking, bool reset);
    // Indexes the output folder, then posts the session metrics.
    std::shared_future<void> indexOutputFolder();
    // Posts the session metrics ("Submit Logs"); a failure is dropped.
    std::shared_future<void> submitLogs();

    // Shot import from the capture folder's folders: lists the folders below
    // `captureFolder` in a task of the worker's own and hands the listing (or its error)
    // to `done` on the main thread while `context` lives.
    using ShotFolderListing = std::variant<std::vector<Keelstone::ListedFolder>, std::exception_ptr>;
    std::shared_future<void> listShotFolders(const QUrl& captureFolder,
                                             const std::optional<QString>& testFolderName, QObject* context,
                                             std::function<void(const ShotFolderListing&)> done);

    // The shot's folder from the cache, refused when it lies outside the capture folder.
    // Throws.
    QUrl shotFolderURL(Platform::Sql::Database& db, const Keelstone::Shot& shot) const;
    // The shot context menu's folder actions; each tells the user of its failure. The
    // Capture One ones do nothing while Capture One is not running. Main thread.
    void openInFinder(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);
    void openInCaptureOne(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);
    void setCaptureFolder(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);
    void addFavorite(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);
    void removeFavorite(const Keelstone::Shot& shot) REQUIRES(Platform::mainThread);

    // File-table actions. Each returns at once and works in a task of the worker's; a
    // failure meant for the user reaches `onFailure` on the main thread while `context`
    // lives.
    using FailureHandler = std::function<void(std::exception_ptr)>;
    // The files' URLs in the capture folder, in the order the database returns them;
    // none without a capture folder. Stored paths that leave the capture folder are
    // dropped (logged). Inside a read; throws the database's error.
    static std::vector<QUrl> selectedCaptureFileURLs(Platform::Sql::Database& db,
                                                     const std::optional<QUrl>& baseURL,
                                                     const std::set<std::int64_t>& ids);
    std::shared_future<void> revealCaptureFilesInFinder(const std::set<std::int64_t>& ids);
    // Selects the files in Capture One, each folder's files in that folder.
    std::shared_future<void> openFilesInCaptureOne(const std::set<std::int64_t>& ids,
                                                   QObject* context = nullptr, FailureHandler onFailure = {});

    // Reports and the folder export. Preparing reads the report in a task, raising
    // `working` meanwhile, and then holds it and raises presentReportExporter. Main thread.
    std::shared_future<void> prepareShotlistReport() REQUIRES(Platform::mainThread);
    std::shared_future<void> prepareCaptureFileReport() REQUIRES(Platform::mainThread);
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
    std::shared_future<void> exportCaptureFolders();
    struct ExportInputs {
        std::vector<Keelstone::Shot> shots;
        Keelstone::MatchingPattern capturePattern;
        Keelstone::DocumentSettings settings;
    };
    static ExportInputs readExportInputs(Platform::Sql::Database& db, const std::optional<QUrl>& baseURL);

signals:
    void shotlistReportChanged();
    // Index Capture Folder would remove files counted before: the window asks the user
    // (`text`, `informativeText`, saying how many it removes and adds, and where), and on
    // "Count Anew" calls indexCaptureFolder(consent).
    void indexCaptureFolderQuestion(const QString& text, const QString& informativeText,
                                    const Tessery::IndexConsent& consent);

private:
    static void indexedForTesting();
    std::optional<QUrl> baseURL() const;
    // Reads a report in a task with `working` raised, then holds it and raises
    // presentReportExporter. Main thread.
    std::shared_future<void> prepareReport(std::function<std::shared_ptr<ReportBox>()> read)
        REQUIRES(Platform::mainThread);
    // Posts `body` to the main thread while the room lives.
    void onMain(std::function<void(DocumentOperations&)> body);
    // From an operation's task: lowers `working` on the main thread.
    void endWorkingOnMain();
    // Reads the metadata of the files of the reader `makeReader` makes (from a read
    // connection and the document file's location) in a task with `working` raised; a
    // failure is logged and told to the user. Main thread.
    using MetadataReaderFactory =
        std::function<Keelstone::MetadataReader(Platform::Sql::Database&, const std::optional<QUrl>&)>;
    std::shared_future<void> scanMetadataWith(MetadataReaderFactory makeReader)
        REQUIRES(Platform::mainThread);

    Platform::Sql::DatabaseQueue& m_queue;
    WorkerTasks& m_tasks;
    OperationWarnings& m_warnings;
    WindowState& m_window;
    OperationProgress& m_progress;
    CaptureFolderMonitor& m_monitor;
    CaptureOne::CaptureOne& m_captureOne;
    const LiveClock& m_clock;
    WorkerState& m_state;
    std::shared_ptr<ReportBox> m_shotlistReport GUARDED_BY(Platform::mainThread);
};

} // namespace Tessery
