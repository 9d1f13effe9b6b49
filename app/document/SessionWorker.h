#pragma once

#include "app/document/ContentViewSelection.h"
#include "capture_one/capture_one/CaptureOne.h"
#include "platform/sql/DatabaseCancellable.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/indexing/Progress.h"

#include <QObject>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <memory>
#include <optional>

namespace Tessery {

class ReportBox;
class StorageCoordinator;
class WorkingCopy;

// The engine of one open document: its database queue, its Capture One object, the
// capture-folder watcher, the progress of the running operation and the flags of the
// document window. Each observed property announces a change with its signal, and
// only a write that changes the value announces. Made on the main thread; the flags
// that database work changes (metadataScanned, progress) may be written from the
// document's queue, so observers on the main thread connect with queued delivery.
class SessionWorker : public QObject {
    Q_OBJECT

public:
    // The worker of a new document, on a private database held in RAM. Throws the
    // error of opening or migrating the database.
    explicit SessionWorker(bool enableLiveFolders);
    // The worker of an opened document, on the working copy at `url`. The file must
    // be a shotlist (ShotlistDocumentError otherwise). `documentFolder` is the folder
    // of the user's file: old documents that kept plain folder paths keep their folders
    // relative to it. `workingCopy` stays alive as long as the worker does.
    SessionWorker(const QUrl& url, bool enableLiveFolders, std::optional<QUrl> documentFolder = std::nullopt,
                  std::shared_ptr<const WorkingCopy> workingCopy = {});
    ~SessionWorker() override;

    SessionWorker(const SessionWorker&) = delete;
    SessionWorker& operator=(const SessionWorker&) = delete;

    Platform::Sql::DatabaseQueue& dbQueue() const { return *m_dbQueue; }
    // The identifier read from the settings when the worker was made; the key of the
    // document's shot counts.
    const QUuid& uuid() const { return m_uuid; }
    // The user's document file as the window last reported it (never the working copy).
    const std::optional<QUrl>& databaseURL() const { return m_databaseURL; }
    CaptureOne::CaptureOne& captureOne() const { return *m_captureOne; }

    bool metadataScanned() const { return m_metadataScanned; }
    void setMetadataScanned(bool value);
    bool enableLiveFolders() const { return m_enableLiveFolders; }
    void setEnableLiveFolders(bool value);
    bool forceOutputGeneration() const { return m_forceOutputGeneration; }
    void setForceOutputGeneration(bool value);
    bool working() const { return m_working; }
    void setWorking(bool value);
    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool value);
    bool presentFileImporter() const { return m_presentFileImporter; }
    void setPresentFileImporter(bool value);
    bool presentShotImporter() const { return m_presentShotImporter; }
    void setPresentShotImporter(bool value);
    bool presentReportExporter() const { return m_presentReportExporter; }
    void setPresentReportExporter(bool value);
    bool presentWizard() const { return m_presentWizard; }
    void setPresentWizard(bool value);
    bool runIndexing() const { return m_runIndexing; }
    void setRunIndexing(bool value);

    // Main thread only.
    const std::shared_ptr<StorageCoordinator>& captureFolderCoordinator() const {
        return m_captureFolderCoordinator;
    }
    void setCaptureFolderCoordinator(std::shared_ptr<StorageCoordinator> coordinator);
    const std::shared_ptr<ReportBox>& shotlistReport() const { return m_shotlistReport; }
    void setShotlistReport(std::shared_ptr<ReportBox> report);
    const ContentViewSelection& navigation() const { return m_navigation; }
    void setNavigation(const ContentViewSelection& selection);
    std::shared_ptr<Keelstone::Progress> progress() const;
    // Announces unless `progress` is the object already held.
    void setProgress(std::shared_ptr<Keelstone::Progress> progress);

    // Publishes the document's shot counts to MenubarProvider::shared() under uuid():
    // the current counts first, then new ones after each commit that changed them,
    // until the observation fails or the worker goes. Main thread.
    void observeShotlistCounts();

signals:
    void metadataScannedChanged();
    void enableLiveFoldersChanged();
    void forceOutputGenerationChanged();
    void workingChanged();
    void showSettingsChanged();
    void presentFileImporterChanged();
    void presentShotImporterChanged();
    void presentReportExporterChanged();
    void presentWizardChanged();
    void runIndexingChanged();
    void captureFolderCoordinatorChanged();
    void shotlistReportChanged();
    void navigationChanged();
    void progressChanged();

private:
    void prepare(const std::optional<QUrl>& documentFolder);
    Platform::Sql::Configuration configuration();

    // Declared first so that it goes last, after the connection on it has closed.
    std::shared_ptr<const WorkingCopy> m_workingCopy;
    std::unique_ptr<Platform::Sql::DatabaseQueue> m_dbQueue;
    QUuid m_uuid;
    std::optional<QUrl> m_databaseURL;
    std::atomic<bool> m_metadataScanned{false};
    std::atomic<bool> m_enableLiveFolders{false};
    std::atomic<bool> m_forceOutputGeneration{false};
    std::atomic<bool> m_working{false};
    std::atomic<bool> m_showSettings{false};
    std::atomic<bool> m_presentFileImporter{false};
    std::atomic<bool> m_presentShotImporter{false};
    std::atomic<bool> m_presentReportExporter{false};
    std::atomic<bool> m_presentWizard{false};
    std::atomic<bool> m_runIndexing{false};
    std::unique_ptr<CaptureOne::CaptureOne> m_captureOne;
    std::shared_ptr<StorageCoordinator> m_captureFolderCoordinator;
    std::atomic<std::shared_ptr<Keelstone::Progress>> m_progress;
    std::shared_ptr<ReportBox> m_shotlistReport;
    ContentViewSelection m_navigation;
    Platform::Sql::DatabaseCancellable m_shotlistCountsObservation;
};

} // namespace Tessery
