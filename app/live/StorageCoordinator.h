#pragma once

#include "app/live/CatchUpRequest.h"
#include "app/live/LiveBatchLimits.h"
#include "app/live/LiveCatchUp.h"
#include "app/live/LiveEventPlan.h"
#include "app/live/LiveEventStream.h"
#include "app/live/LiveFolderPresence.h"
#include "app/live/LiveLoopRole.h"
#include "app/live/LivePendingCount.h"
#include "app/live/LiveWriteRetry.h"
#include "foundation/file_stream/FSEvent.h"
#include "platform/concurrency/Mutex.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Platform::Sql {
class DatabaseError;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Keelstone {
struct CaptureOneMetadata;
}

namespace Tessery {

class LiveBatchWriter;
class LiveEventLoop;
class LiveEventWriter;
class LiveTransaction;
struct LiveBatch;
template <typename T>
struct LiveReadResult;
struct ResourceValues;

// The capture-folder watcher of one document: applies each file-system event under the
// capture folder to the document's database as it arrives (shot-folder existence, and
// with `shotlistUpdates` the capture files, their metadata, outputs and shot status).
// Its fields never change; the worker replaces the watcher to change them. Every
// failure is logged and the next event is handled.
//
// Events that arrive close together (within `batchWindow`, or queued while the last
// ones were written) are written in one transaction, in order, each in a savepoint of
// its own: a failing event leaves no trace and the others stay, as if each had been a
// transaction, while observers hear of one commit. Its event loop's thread plays
// liveLoop; what the rest of the application calls runs on any thread.
class StorageCoordinator {
    struct Private {};

public:
    // What the file system tells about one item (see Tessery::ResourceValues).
    using ResourceValues = Tessery::ResourceValues;
    // A read the batch made ahead (see LiveReadAhead): the events that take the same one
    // are given the same.
    using ValuesRead = LiveReadResult<ResourceValues>;
    using SidecarsRead = LiveReadResult<Keelstone::CaptureOneMetadata>;

    // A stopped watcher whose event loop already listens, or nullptr (logged) when the
    // stream cannot be made. `testFolderName` names the folder the indexer leaves out.
    // Given the running watcher it replaces (`predecessor`) over the same folder, it takes
    // over that watcher's stream, so that no event falls between the two, and handles
    // its events only once the predecessor has written what it received before.
    // `makeStream` makes a stream that does not come from the file-event service (tests
    // drive one by hand). `where` says on which disk the folder is expected, and whether
    // it is away.
    struct Whereabouts {
        // Only a folder at its path on this disk is the capture folder.
        std::optional<Platform::FileSystemIdentity> expectedDisk;
        // Away since then (not at its path, or on another disk): nothing is watched, and
        // the path is looked at until the folder is back (see setPresenceHandler()).
        std::optional<QDateTime> awaySince;
    };
    static std::shared_ptr<StorageCoordinator>
    create(QUrl captureFolder, std::optional<QUrl> outputFolder, Platform::Sql::DatabaseQueue& dbQueue,
           std::optional<QString> documentName, bool shotlistUpdates,
           std::optional<QString> testFolderName = std::nullopt, StorageCoordinator* predecessor = nullptr,
           const LiveEventStream::Factory& makeStream = {}, Whereabouts where = {});

    // Runs `hook` on a catch-up's thread once it has compared the folder, before it writes
    // (tests hold a catch-up there); nullptr removes it.
    static void setCatchUpComparedHookForTesting(std::function<void()> hook);

    StorageCoordinator(Private, QUrl captureFolder, std::optional<QUrl> outputFolder,
                       Platform::Sql::DatabaseQueue& dbQueue, std::optional<QString> documentName,
                       bool shotlistUpdates, std::optional<QString> testFolderName,
                       StorageCoordinator* predecessor = nullptr,
                       const LiveEventStream::Factory& makeStream = {}, Whereabouts where = {});
    // Stops the stream and waits until the event loop has handled what was queued.
    virtual ~StorageCoordinator() EXCLUDES(liveLoop);

    StorageCoordinator(const StorageCoordinator&) = delete;
    StorageCoordinator& operator=(const StorageCoordinator&) = delete;

    const QUrl& captureFolder() const { return m_captureFolder; }
    // How events are gathered into transactions (see LiveBatchLimits).
    static constexpr std::chrono::milliseconds batchWindow = LiveBatchLimits::batchWindow;
    static constexpr std::size_t maximumBatch = LiveBatchLimits::maximumBatch;
    static constexpr std::chrono::milliseconds batchBudget = LiveBatchLimits::batchBudget;

    const std::optional<QUrl>& outputFolder() const { return m_outputFolder; }
    const std::optional<QString>& documentName() const { return m_documentName; }
    bool shotlistUpdates() const { return m_shotlistUpdates; }
    // Whether it watches: a watcher that handed its stream over does not, nor one whose
    // watch ended with its folder (see watchEnded()).
    bool isRunning() const EXCLUDES(m_streamMutex);
    // When the watch of the capture folder ended by itself: the folder went (its disk
    // unmounted, removed or moved away) or another folder took its path. None while it
    // watches. Such a watcher hands its stream to nobody.
    std::optional<QDateTime> watchEnded() const { return m_presence->watchEnded(); }
    // Whether it took over the stream of the watcher it replaced, so that nothing fell
    // between the two.
    bool tookOverStream() const { return m_tookOver; }
    // Told (on the loop, outside any transaction) when the watch ended
    // with the folder gone (false), and when a folder is at its path again to be
    // watched anew (true). Set before startMonitoring().
    using PresenceHandler = LiveFolderPresence::Handler;
    void setPresenceHandler(PresenceHandler handler) { m_presence->setHandler(std::move(handler)); }
    // Told (on the loop) when a folder is at its path on another disk than the expected
    // one. Set before startMonitoring().
    void setOtherDiskHandler(LiveFolderPresence::OtherDiskHandler handler) {
        m_presence->setOtherDiskHandler(std::move(handler));
    }
    // Whether it only looks for its folder, which was away when it was made.
    bool madeAway() const { return m_madeAway; }
    // Told (on the loop) when a catch-up asked for has recorded all it
    // found. Set before startMonitoring().
    using CaughtUpHandler = LiveCatchUp::CaughtUpHandler;
    void setCaughtUpHandler(CaughtUpHandler handler) { m_catchUp->setCaughtUpHandler(std::move(handler)); }
    // Told (on the loop) when a catch-up asked for ended leaving the folder, or part of
    // it, unseen. Set before startMonitoring().
    void setLeftUnseenHandler(LiveCatchUp::LeftUnseenHandler handler) {
        m_catchUp->setLeftUnseenHandler(std::move(handler));
    }

    virtual void startMonitoring();
    // Ends delivery; groups already queued are still handled, then the event loop ends.
    virtual void stopMonitoring();
    // Ends delivery and drops the events not yet written (the document is going): the
    // event loop ends after the transaction it is writing.
    void discardPending();

    // The RAW files whose events (of the file, its XMP sidecar or its settings file) were
    // received and not yet written, with the files a catch-up (or a rescan) has found and
    // not yet written: a file with its sidecars counts once, however many events it brings.
    int pendingFiles() const { return m_pending.files(); }
    // Whether the folder is being compared with the document (a catch-up or a rescan),
    // or a catch-up was asked for and has not begun.
    bool catchingUp() const { return m_pending.catchingUp(); }
    // Told the new count and whether a catch-up runs (on the loop, the stream's thread or
    // the thread asking for a catch-up) whenever events arrive, whenever some are written
    // and when a catch-up starts and ends. Set before startMonitoring().
    using PendingEventsHandler = std::function<void(int pending, bool catchingUp)>;
    void setPendingEventsHandler(PendingEventsHandler handler) { m_pending.setHandler(std::move(handler)); }
    // Told (on a comparison's task or the loop) what the user should know of a comparison of the folder: the
    // folders and files it left out, whose stored files stay. Set before startMonitoring().
    using SkippedHandler = LiveCatchUp::SkippedHandler;
    void setSkippedHandler(SkippedHandler handler) { m_catchUp->setSkippedHandler(std::move(handler)); }
    // Told when a write fails because the disk beneath the document is full or failing
    // (the error), and when a catch-up has since recorded everything (nullptr). The
    // files not written meanwhile are found by a catch-up, tried again every
    // `writeRetryInterval` (doubling up to `longestWriteRetry`) and at once after a
    // write that works. Called on the loop. Set before startMonitoring().
    using WriteFailureHandler = std::function<void(const Platform::Sql::DatabaseError* error)>;
    void setWriteFailureHandler(WriteFailureHandler handler) { m_retry.setHandler(std::move(handler)); }
    static constexpr std::chrono::milliseconds writeRetryInterval = LiveWriteRetry::interval;
    static constexpr std::chrono::milliseconds longestWriteRetry = LiveWriteRetry::longest;
    // Whether files failed to be written and no catch-up has recorded them yet.
    bool writesFailed() const;
    // The loop's (a test calls them playing it): each writes in a transaction of its own,
    // its failure handed on as a batch's is (the event loop writes its events in batches
    // of many).
    virtual void handle(const Driftwatch::FSEvent& event) REQUIRES(liveLoop);
    virtual void updateShotFolder(const QUrl& url) REQUIRES(liveLoop);
    virtual void updateMetadata(const QUrl& url) REQUIRES(liveLoop);
    virtual void reconcileRenamedFile(const QUrl& url) REQUIRES(liveLoop);
    virtual void removeFile(const QUrl& url) REQUIRES(liveLoop);
    virtual void addFile(const QUrl& url) REQUIRES(liveLoop);
    // After the service lost events: adds the RAW files not yet stored, removes the
    // stored ones that are gone and refreshes the existence of every cached shot folder.
    virtual void rescan() REQUIRES(liveLoop);

    // Compares the folder with the stored files: as rescan(), and the stored files whose
    // size changed, or which (or whose XMP sidecar or settings file) were written after
    // `since` (when the document was last saved), have their metadata read again. The
    // folder is walked and compared in a task while live events go on; its files are
    // then written in batches between theirs, leaving out every file a live event
    // settled meanwhile (the live view is the newer one).
    void catchUp(std::optional<QDateTime> since,
                 CatchUpRequest::Cause cause = CatchUpRequest::Cause::opening);
    // The catch-up asked for and not yet ended (one stopped early has not): the
    // watcher that replaces this one carries it on.
    std::optional<CatchUpRequest> unfinishedCatchUp() const;

    // The path relative to the capture folder, as capture files store it; the whole
    // path when the URL is not under the capture folder.
    QString relativePath(const QUrl& url) const;
    // Whether the indexer leaves the relative path out (see Keelstone::CaptureFolderFilter):
    // a hidden item, or one inside a "CaptureOne" folder or the test folder, or too deep.
    bool isExcluded(const QString& relativePath) const;

private:
    // Writes the event in the batch (see LiveBatchWriter), as handle() does in a batch of
    // its own.
    void handle(LiveBatch& batch, const Driftwatch::FSEvent& event) REQUIRES(liveLoop);
    // Stops the stream, unless it was handed over, and ends the reports of this watcher.
    void stopStream() EXCLUDES(m_streamMutex);
    // Gives the stream to the watcher replacing this one when it watches `folder` and
    // still runs; nullptr otherwise.
    std::shared_ptr<LiveEventStream> handOverStream(const QUrl& folder) EXCLUDES(m_streamMutex);

    QUrl m_captureFolder;
    QString m_captureFolderPath; // ends with "/"
    std::optional<QUrl> m_outputFolder;
    Platform::Sql::DatabaseQueue& m_dbQueue;
    std::optional<QString> m_documentName;
    bool m_shotlistUpdates;
    std::optional<QString> m_testFolderName;
    // What its events are to it (see LiveEventPlan).
    LiveEventScope m_scope;
    // Events received and not yet written, and the files a catch-up has still to write.
    LivePendingCount m_pending;
    LiveWriteRetry m_retry;
    std::unique_ptr<LiveTransaction> m_transaction;
    std::unique_ptr<LiveEventWriter> m_writer;
    std::unique_ptr<LiveBatchWriter> m_batchWriter;
    std::shared_ptr<LiveEventStream> m_stream;
    // Keeps the stream's hand-over and the watcher's own stop from crossing.
    mutable Platform::Mutex m_streamMutex;
    bool m_handedOver GUARDED_BY(m_streamMutex) = false;
    // A catch-up ends at its next file once monitoring stops: the next open starts again.
    // Set by stopStream() on the thread stopping the watcher; read by the loop, a
    // comparison's task and a successor taking the stream over.
    std::atomic<bool> m_stopping{false};
    bool m_tookOver = false;
    bool m_madeAway = false;
    std::unique_ptr<LiveFolderPresence> m_presence;
    std::unique_ptr<LiveEventLoop> m_loop;
    // The catch-ups and rescans, on the event loop; the task of one that runs wakes the
    // loop, so it goes first.
    std::unique_ptr<LiveCatchUp> m_catchUp;
};

} // namespace Tessery
