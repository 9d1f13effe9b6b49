#pragma once

#include "foundation/file_stream/FSEvent.h"
#include "foundation/file_stream/FileSystemStream.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <thread>

namespace Tessery {

class SessionWorker;

// The capture-folder watcher of one document: applies each file-system event under the
// capture folder to the document's database as it arrives (shot-folder existence, and
// with `shotlistUpdates` the capture files, their metadata, outputs and shot status).
// Its fields never change; the worker replaces the watcher to change them. Every
// failure is logged and the next event is handled.
class StorageCoordinator {
    struct Private {};

public:
    // What the file system tells about one item; thrown Platform::Error when it cannot
    // be read (the item is gone or unreadable).
    struct ResourceValues {
        QString name;
        bool isDirectory = false;
        std::optional<std::int64_t> fileSize;
        // "raw" for a camera RAW image, "cos" for a Capture One settings file, else the
        // lower-case extension; absent without one.
        std::optional<QString> contentType;
        std::optional<bool> isHidden;

        static ResourceValues read(const QUrl& url);
    };

    // A stopped watcher whose event loop already listens, or nullptr (logged) when the
    // stream cannot be made. `testFolderName` names the folder the indexer leaves out.
    static std::shared_ptr<StorageCoordinator> create(QUrl captureFolder, std::optional<QUrl> outputFolder,
                                                      Platform::Sql::DatabaseQueue& dbQueue,
                                                      std::optional<QString> documentName,
                                                      bool shotlistUpdates,
                                                      std::optional<QString> testFolderName = std::nullopt);

    StorageCoordinator(Private, QUrl captureFolder, std::optional<QUrl> outputFolder,
                       Platform::Sql::DatabaseQueue& dbQueue, std::optional<QString> documentName,
                       bool shotlistUpdates, std::optional<QString> testFolderName);
    // Stops the stream and waits until the event loop has handled what was queued.
    virtual ~StorageCoordinator();

    StorageCoordinator(const StorageCoordinator&) = delete;
    StorageCoordinator& operator=(const StorageCoordinator&) = delete;

    const QUrl& captureFolder() const { return m_captureFolder; }
    const std::optional<QUrl>& outputFolder() const { return m_outputFolder; }
    const std::optional<QString>& documentName() const { return m_documentName; }
    bool shotlistUpdates() const { return m_shotlistUpdates; }
    bool isRunning() const { return m_stream->isRunning(); }

    virtual void startMonitoring();
    // Ends delivery; groups already queued are still handled, then the event loop ends.
    virtual void stopMonitoring();
    virtual void handle(const Driftwatch::FSEvent& event);
    virtual void updateShotFolder(const QUrl& url);
    virtual void updateMetadata(const QUrl& url);
    virtual void reconcileRenamedFile(const QUrl& url);
    virtual void removeFile(const QUrl& url);
    virtual void addFile(const QUrl& url);
    // After the service lost events: adds the RAW files not yet stored, removes the
    // stored ones that are gone and refreshes the existence of every cached shot folder.
    virtual void rescan();

    // The path relative to the capture folder, as capture files store it; the whole
    // path when the URL is not under the capture folder.
    QString relativePath(const QUrl& url) const;
    // Whether the indexer leaves the relative path out: a hidden item, or one inside a
    // "CaptureOne" folder or the test folder.
    bool isExcluded(const QString& relativePath) const;

private:
    void run();

    QUrl m_captureFolder;
    QString m_captureFolderPath; // ends with "/"
    std::optional<QUrl> m_outputFolder;
    Platform::Sql::DatabaseQueue& m_dbQueue;
    std::optional<QString> m_documentName;
    bool m_shotlistUpdates;
    std::optional<QString> m_testFolderName;
    std::shared_ptr<Driftwatch::FileSystemStream> m_stream;
    std::shared_ptr<Driftwatch::FileSystemStream::EventGroupSequence> m_groups;
    std::thread m_loop;
};

// The watcher of the document's capture folder for the worker, not started; nullptr
// when the settings hold no resolved capture folder or the stream cannot be made.
std::shared_ptr<StorageCoordinator> makeCaptureFolderCoordinator(const Keelstone::DocumentSettings& settings,
                                                                 const SessionWorker& worker);

} // namespace Tessery
