#pragma once

#include "app/live/CatchUpRequest.h"
#include "app/live/LiveClock.h"
#include "app/live/LiveEventStream.h"
#include "app/live/LiveLoopRole.h"
#include "foundation/file_stream/FSEvent.h"
#include "platform/volumes/VolumeIdentity.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Platform::Sql {
class DatabaseError;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

class CountedFolder;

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
// liveLoop; what the rest of the application calls runs on any thread. The rooms it is
// made of stay inside app/live.
class StorageCoordinator {
    struct Private {};

public:
    // What a watcher tells as it goes, each on the event loop unless said otherwise,
    // outside any transaction; a listener hears of nothing it does not override.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The new count of files not yet written and whether a catch-up runs (see
        // pendingFiles()), whenever events arrive (on the stream's thread), whenever some
        // are written, and when a catch-up is asked for (on the asking thread), starts
        // and ends.
        virtual void pendingChanged(const StorageCoordinator& /*watcher*/, int /*pending*/,
                                    bool /*catchingUp*/) {}
        // What the user should know of a comparison of the folder (on its task or the
        // loop): the folders and files it left out, whose stored files stay.
        virtual void skipped(const StorageCoordinator& /*watcher*/, const QString& /*message*/,
                             const QString& /*reason*/) {}
        // A write failed because the disk beneath the document is full or failing (the
        // error), or a catch-up has since recorded everything (nullptr). The files not
        // written meanwhile are found by a catch-up, tried again every
        // `writeRetryInterval` (doubling up to a minute) and at once after a write that works.
        virtual void writeFailed(const StorageCoordinator& /*watcher*/,
                                 const Platform::Sql::DatabaseError* /*error*/) {}
        // The watch ended with the folder gone (false), or a folder is at its path again
        // to be watched anew (true).
        virtual void presenceChanged(const StorageCoordinator& /*watcher*/, bool /*present*/) {}
        // What a catch-up (or a rescan) asked for as `request` found of the folder against
        // the stored files (on its task, or the loop for a rescan), before it writes.
        virtual void folderChecked(const StorageCoordinator& /*watcher*/, const CatchUpRequest& /*request*/,
                                   const FolderCheck& /*check*/) {}
        // A disk mounted at the folder's path (or above it) hides `files` RAW files that were
        // written where the folder was while its own disk was away.
        virtual void filesHidden(const StorageCoordinator& /*watcher*/, std::size_t /*files*/) {}
    };

    // What a watcher is made with, besides its capture folder and its document.
    struct Options {
        std::optional<QUrl> outputFolder;
        std::optional<QString> documentName;
        bool shotlistUpdates = true;
        // Names the folder the indexer leaves out.
        std::optional<QString> testFolderName;
        // The running watcher it replaces over the same folder, whose stream it takes over,
        // so that no event falls between the two; it handles its events only once the
        // predecessor has written what it received before.
        StorageCoordinator* predecessor = nullptr;
        // Away since then (not at its path): nothing is watched, and the path is looked at
        // until a folder is back there (see Listener::presenceChanged()).
        std::optional<QDateTime> awaySince;
        // Makes a stream that does not come from the file-event service (tests drive one
        // by hand); the service's stream when empty.
        LiveEventStream::Factory makeStream;
        // What every room measures waits, limits and moments by; outlives the watcher.
        const LiveClock* clock = &LiveClock::steady();
        // Hears what the watcher tells; none when empty.
        std::shared_ptr<Listener> listener;
        // The folder the document's rows were counted in: a catch-up adds or reads again
        // nothing in a folder not proven that one (see CountedFolder); none holds every
        // folder found the one counted in, as its files' shape says.
        std::shared_ptr<CountedFolder> countedFolder;
    };

    // A stopped watcher whose event loop already listens, or nullptr (logged) when the
    // stream cannot be made.
    static std::shared_ptr<StorageCoordinator> create(QUrl captureFolder,
                                                      Platform::Sql::DatabaseQueue& dbQueue, Options options);

    // Runs `hook` on a catch-up's thread once it has compared the folder, before it tells
    // what it found or writes (tests hold a catch-up there); nullptr removes it.
    static void setCatchUpComparedHookForTesting(std::function<void()> hook);
    // Runs `hook` on a watcher's event loop after each look at its folder's path (see
    // LiveFolderPresence::lookInterval); nullptr removes it.
    static void setFolderLookedHookForTesting(std::function<void()> hook);

    StorageCoordinator(Private, QUrl captureFolder, Platform::Sql::DatabaseQueue& dbQueue, Options options);
    // Stops the stream and waits until the event loop has handled what was queued.
    virtual ~StorageCoordinator() EXCLUDES(liveLoop);

    StorageCoordinator(const StorageCoordinator&) = delete;
    StorageCoordinator& operator=(const StorageCoordinator&) = delete;

    const QUrl& captureFolder() const { return m_captureFolder; }
    // How long the first event of a batch waits for the events that come with it.
    static const std::chrono::milliseconds batchWindow;

    const std::optional<QUrl>& outputFolder() const { return m_outputFolder; }
    const std::optional<QString>& documentName() const { return m_documentName; }
    bool shotlistUpdates() const { return m_shotlistUpdates; }
    // Whether it watches: a watcher that handed its stream over does not, nor one whose
    // watch ended with its folder (see watchEnded()).
    bool isRunning() const;
    // When the watch of the capture folder ended by itself: the folder went (its disk
    // unmounted, removed or moved away) or another folder took its path. None while it
    // watches. Such a watcher hands its stream to nobody.
    std::optional<QDateTime> watchEnded() const;
    // Whether it took over the stream of the watcher it replaced, so that nothing fell
    // between the two.
    bool tookOverStream() const { return m_tookOver; }
    // Whether it only looks for its folder, which was away when it was made.
    bool madeAway() const { return m_madeAway; }

    virtual void startMonitoring();
    // Ends delivery; groups already queued are still handled, then the event loop ends.
    virtual void stopMonitoring();
    // Ends delivery and drops the events not yet written (the document is going): the
    // event loop ends after the transaction it is writing.
    void discardPending();
    // Waits for the event loop of a watcher told to stop (see above) to end, and with it
    // the write it was in. Never on the loop.
    void waitUntilStopped() EXCLUDES(liveLoop);

    // The RAW files whose events (of the file, its XMP sidecar or its settings file) were
    // received and not yet written, with the files a catch-up (or a rescan) has found and
    // not yet written: a file with its sidecars counts once, however many events it brings.
    int pendingFiles() const;
    // When the events received and not yet written began to wait; none while none waits.
    std::optional<QDateTime> unwrittenSince() const;
    // Whether the folder is being compared with the document (a catch-up or a rescan),
    // or a catch-up was asked for and has not begun.
    bool catchingUp() const;
    // How soon a write that failed for want of space is tried again, at first.
    static const std::chrono::milliseconds writeRetryInterval;
    // Whether files failed to be written and no catch-up has recorded them yet.
    bool writesFailed() const;
    // Written by the event loop on its next turn, in a transaction of its own, while the
    // caller waits: each returns once it is written, its failure handed on as a batch's
    // is (the event loop writes its events in batches of many). Never called on the loop.
    virtual void handle(const Driftwatch::FSEvent& event) EXCLUDES(liveLoop);
    virtual void updateShotFolder(const QUrl& url) EXCLUDES(liveLoop);
    virtual void updateMetadata(const QUrl& url) EXCLUDES(liveLoop);
    virtual void reconcileRenamedFile(const QUrl& url) EXCLUDES(liveLoop);
    virtual void removeFile(const QUrl& url) EXCLUDES(liveLoop);
    virtual void addFile(const QUrl& url) EXCLUDES(liveLoop);
    // After the service lost events: adds the RAW files not yet stored (unless the folder
    // holds none of the stored ones, which stay though gone) and refreshes the existence
    // of every cached shot folder.
    virtual void rescan() EXCLUDES(liveLoop);

    // Compares the folder with the stored files: as rescan(), and the stored files which
    // (or whose XMP sidecar or settings file) were written after `since` (when the
    // document was last saved) have their metadata read again. No stored file is
    // removed, and nothing changes when the folder holds none of them. The
    // folder is walked and compared in a task while live events go on; its files are
    // then written in batches between theirs, leaving out every file a live event
    // settled meanwhile (the live view is the newer one).
    // `inDoubt`: see CatchUpRequest::inDoubt.
    void catchUp(std::optional<QDateTime> since, CatchUpRequest::Cause cause = CatchUpRequest::Cause::opening,
                 std::optional<std::int64_t> countedUpTo = std::nullopt, bool inDoubt = false);
    // Keeps a catch-up owed without starting it, for the watcher that replaces this one:
    // one made away, or one that leaves capture files alone.
    void oweCatchUp(const CatchUpRequest& request);
    // The catch-up asked for or owed and not yet ended (one stopped early has not, nor one
    // that found the folder holding none of the stored files): the watcher that replaces
    // this one carries it on.
    std::optional<CatchUpRequest> unfinishedCatchUp() const;
    // The folder was counted anew: the files counted as they arrived while it was taken
    // for another folder are evidence of it again.
    void countedAnew();
    // The folder at its path now was counted anew, and has not gone since: it is the folder
    // the files are counted in, and the one to watch, wherever it lies. Never on the main
    // thread (it reads the folder's disk).
    void countedHere();

    // The user said to count the folder it watches, which a catch-up found not proven the
    // one the stored files were counted in: it is recorded as the folder counted in, and
    // the catch-up owed is asked for again, adding and reading again what it holds. False,
    // changing nothing, when its watch has ended or another folder is at its path now.
    // Never on the main thread (it looks at the path).
    bool countAtTheUsersWord();

    // The folder it watches, as its disk knows it; none when it watches none, or its disk
    // tells nothing that can be trusted.
    const std::optional<Platform::FolderIdentity>& folderIdentity() const;
    // The folder the stored files were last found in, in this session: the one this
    // watcher watches once its catch-up found it holding them (or it was counted anew, or
    // counting began in it), else the one the watcher it follows over the same path knew.
    // None when none is known.
    std::optional<Platform::FolderIdentity> countedIn() const;
    // The folder it watches is where the files are counted: nothing was owed to it.
    void takeAsCountedIn();

    // The path relative to the capture folder, as capture files store it; the whole
    // path when the URL is not under the capture folder.
    QString relativePath(const QUrl& url) const;
    // Whether the indexer leaves the relative path out (see Keelstone::CaptureFolderFilter):
    // a hidden item, or one inside a "CaptureOne" folder or the test folder, or too deep.
    bool isExcluded(const QString& relativePath) const;

private:
    // The stream, the event loop and the rooms it writes through (StorageCoordinator.cpp).
    struct Rooms;

    QUrl m_captureFolder;
    std::optional<QUrl> m_outputFolder;
    std::optional<QString> m_documentName;
    bool m_shotlistUpdates;
    bool m_tookOver = false;
    bool m_madeAway = false;
    std::unique_ptr<Rooms> m_rooms;
};

} // namespace Tessery
