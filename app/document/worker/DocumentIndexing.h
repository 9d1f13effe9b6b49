#pragma once

#include "app/document/DocumentActions.h"
#include "app/document/worker/IndexConsent.h"
#include "app/document/worker/WorkerSide.h"
#include "platform/concurrency/ThreadRole.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/MetadataReader.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <future>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

class CaptureFolderNews;
class CountedFolder;
class LiveClock;
class OperationProgress;
class OperationWarnings;
class WindowState;
class WorkerState;
class WorkerTasks;

// The operations that count the document's folders and read its files anew: the capture
// folder's index, the metadata scans, the reassignment, deleting every shot, the output
// folder's index and the metrics posted with it. Each logs its failure and never throws.
class DocumentIndexing : public QObject, private DocumentActions::Indexing {
    Q_OBJECT

public:
    // The face a view starts this room's operations through, the only way to it.
    DocumentActions::Indexing& face() { return *this; }
    DocumentIndexing(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks, OperationWarnings& warnings,
                     WindowState& window, OperationProgress& progress, CaptureFolderNews& news,
                     CountedFolder& countedFolder, const LiveClock& clock, WorkerState& state);

    DocumentIndexing(const DocumentIndexing&) = delete;
    DocumentIndexing& operator=(const DocumentIndexing&) = delete;

    // Background operations. Each returns at once; the future is ready once the
    // operation has ended and its changes to the worker's state have been made on the
    // main thread (for callers that want to wait; the window does not).
    // Index Capture Folder counts the capture folder anew. While the folder is away it
    // changes nothing and says so, each time. When it would remove files counted before
    // (the folder no longer holds them as they were counted), or read the counted files
    // again from a folder not proven the one they were counted in (another disk or
    // folder, or a disk without an identity to trust), it changes nothing and asks first
    // (indexCaptureFolderQuestion), unless the user agreed to as many removals and reads
    // in that folder (`consent`). The folder it counts is the one counted in from then on.
    // The rows of folders it cannot read stay as they were.
    std::shared_future<void> indexCaptureFolder(std::optional<IndexConsent> consent);
    std::shared_future<void> indexCaptureFolder() override;
    // Runs `hook` on an index's task once it has counted (or not), before it tells what it
    // did: tests act there, as the folder goes just as an index ends. Empty: none.
    static void setIndexedHookForTesting(std::function<void()> hook);
    std::shared_future<void> scanMetadata() override;
    // Reads the reader's files outside any transaction, then saves them in one write
    // and sets metadataScanned. Runs on the caller's thread; throws.
    void scanMetadataTimed(const Keelstone::MetadataReader& reader);
    // Reads the metadata of the shots' capture files, raising `working` meanwhile.
    std::shared_future<void> scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) override;
    // Reads the files' metadata again and writes it into the rows that still exist.
    std::shared_future<void> scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) override;
    std::shared_future<void> deleteAllShots() override;
    // The first flag leaves `working` alone; the second resets every assignment first.
    std::shared_future<void> reassignCaptureFiles(bool leaveWorking, bool reset) override;
    // Indexes the output folder, then posts the session metrics.
    std::shared_future<void> indexOutputFolder() override;
    // Posts the session metrics ("Submit Logs"); a failure is dropped.
    std::shared_future<void> submitLogs() override;
    // The next index of the output folder makes every output anew (WorkerState).
    void setForceOutputGeneration(bool value) override;

signals:
    // Index Capture Folder would remove files counted before: the window asks the user
    // (`text`, `informativeText`, saying how many it removes and adds, and where), and on
    // "Count Anew" calls indexCaptureFolder(consent).
    void indexCaptureFolderQuestion(const QString& text, const QString& informativeText,
                                    const Tessery::IndexConsent& consent);

private:
    static void indexedForTesting();
    std::optional<QUrl> baseURL() const;
    // Posts `body` to the main thread while the room lives.
    void onMain(std::function<void(DocumentIndexing&)> body);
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
    CaptureFolderNews& m_news;
    CountedFolder& m_countedFolder;
    const LiveClock& m_clock;
    WorkerState& m_state;
};

} // namespace Tessery
