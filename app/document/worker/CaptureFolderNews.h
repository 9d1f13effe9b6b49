#pragma once

#include "app/document/worker/CaptureFolderWatch.h"
#include "app/document/worker/CatchUpConsent.h"
#include "app/document/worker/WorkerSide.h"
#include "app/live/CatchUpRequest.h"
#include "platform/concurrency/Mutex.h"

#include <QString>
#include <QUrl>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace Platform::Sql {
class DatabaseError;
}

namespace Tessery {

class OperationWarnings;
class StorageCoordinator;

// The stories the user is told of the capture folder: away, back, holding none of its
// files, files missing, files hidden by a disk, arriving files that cannot be recorded,
// and what a comparison left out; and the question asked of a folder that holds counted
// files but is not proven the one they were counted in. It keeps the facts the stories
// follow (whether the folder is away, how many departures there were, how many counted
// files it holds none of or misses, which watcher cannot write) and reports each change of
// them; what the user was told, and whether again, is the window's to remember. What a
// watcher that is no longer the current one says of the folder is dropped. The stories
// are told once no lock of the news is held, in the order their facts changed. Any thread
// unless said otherwise.
class CaptureFolderNews {
public:
    CaptureFolderNews(OperationWarnings& warnings, CaptureFolderWatch& watch);

    CaptureFolderNews(const CaptureFolderNews&) = delete;
    CaptureFolderNews& operator=(const CaptureFolderNews&) = delete;

    // The watcher's thread: a comparison left `message` out, as every comparison finds
    // it again.
    void noteSkipped(const QString& message, const QString& reason);
    // The watcher could not write arriving files (the disk beneath the document is full
    // or failing), or has since recorded them all (nullptr). A watcher that replaced the
    // failing one and fails is news; once the failing watcher has recorded them, the
    // failure is resolved.
    void noteWriteFailure(const StorageCoordinator* watcher, const Platform::Sql::DatabaseError* error);
    // The watcher's thread: the watch of the capture folder ended with the folder gone.
    void noteFolderAway(const StorageCoordinator* watcher);
    // The watcher's thread: a folder is at the capture folder's path again; whether it is
    // the folder the files were counted in, and so back, is for its catch-up to tell.
    void noteFolderAtItsPath(const StorageCoordinator* watcher);
    // The capture folder is watched again, and no catch-up will check it, or its disk says
    // it is the folder the files were counted in: it is back, with `reason` (what is still
    // being counted).
    void noteFolderBack(const QString& reason = {});
    // A catch-up's thread: what it found of the capture folder against the files counted
    // in it. A folder that holds none of them is news once per count, until one holds
    // them again; one that does closes the story of its departure.
    void noteFolderChecked(const StorageCoordinator* watcher, const CatchUpRequest& request,
                           const FolderCheck& check) EXCLUDES(m_presenceMutex);
    // The watcher's thread: a disk mounted at the capture folder's path hides `files` RAW
    // files written where the folder was while its disk was away.
    void noteFilesHidden(const StorageCoordinator* watcher, std::size_t files);

    // How many departures of the capture folder there were: an index reads it before it
    // looks at the folder and hands it to the two notes below, so that a departure after
    // it looked stands.
    std::uint64_t departures() const { return m_departures.load(); }
    // The folder at the capture folder's path was counted anew and holds the files counted
    // in it: its departure (before `departuresBefore`), a folder holding none of them, or
    // counted files not there, are closed, with `reason`.
    void noteFolderHoldsItsFiles(const QString& reason, std::uint64_t departuresBefore)
        EXCLUDES(m_presenceMutex);
    // The folder at the capture folder's path was counted anew at the user's word, removing
    // files counted before: its departure (before `departuresBefore`), or a folder holding
    // none of them, has passed without a return to tell.
    void noteFolderCountedAnew(std::uint64_t departuresBefore) EXCLUDES(m_presenceMutex);

    // The user said to count the folder a catch-up asked about (see
    // OperationWarnings::askToCount()): counted when it is still the folder at the path,
    // watched by the watcher that asked, with no departure since; else nothing changes, and
    // the folder at the path now is asked about in its turn. Never on the main thread.
    void countAtTheUsersWord(const CatchUpConsent& consent) EXCLUDES(m_presenceMutex);

    static QString filesHiddenMessage();
    // What the user is told while the capture folder is away, when it is back, and when
    // the folder at its path holds none of the `counted` files counted in it.
    static QString folderAwayMessage();
    static QString folderBackMessage();
    static QString holdsNoneMessage(std::size_t counted);
    // What the user is told when a catch-up finds `missing` counted files not at their paths.
    static QString missingMessage(std::size_t missing);
    // Why a folder that holds its files is compared with them, as the news of it says.
    static QString beingCountedReason(CatchUpRequest::Cause cause);
    // The warning about files that cannot be recorded, and its resolution.
    static QString writeFailureMessage();
    static QString writeFailureResolution();

private:
    // Where the capture folder is, as its watchers and catch-ups found it.
    enum class Presence : std::uint8_t {
        here,
        // A watcher's watch ended with the folder gone.
        away,
        // Away, and a folder is at its path again, not yet known to be the one.
        atItsPath,
    };

    // noteFolderChecked() under the presence lock.
    void checkedFolder(const StorageCoordinator* watcher, const CatchUpRequest& request,
                       const FolderCheck& check) REQUIRES(m_presenceMutex);
    // The folder's departure, or a folder holding none of its files, is closed, with `reason`.
    void resolveDeparture(const QString& reason);
    // The rows were counted anew: no counted file is missing, and every row is evidence of
    // the folder again.
    void noteRowsCountedAnew() EXCLUDES(m_missingMutex);
    // The folder at the path was counted anew and has not gone since: the watcher takes it
    // as the folder the files are counted in.
    void countedHere();
    // Takes back the fact of a folder holding none of its files: the count it held none of;
    // none for a folder not proven the one counted in, which was asked about, not told of.
    std::optional<std::size_t> takeHoldsNone() EXCLUDES(m_holdsNoneMutex);
    // A catch-up found `missing` counted files not at their paths in `folder`: news once
    // per count, until the folder is counted anew.
    void noteCountedFilesMissing(const QUrl& folder, std::size_t missing, FolderCheck::Disk disk)
        EXCLUDES(m_missingMutex);
    // Asks whether to count the folder at the path, which `watcher` watches and is not
    // proven the one its files were counted in.
    void askToCount(const StorageCoordinator* watcher, const QUrl& folder, const FolderCheck& check)
        REQUIRES(m_presenceMutex);
    // A story for the user, queued (under the lock its fact changed under, if any) for
    // tellQueued(): the window's presenter is never told under a lock of the news.
    void queueWarning(const QString& message, const QString& reason) EXCLUDES(m_tellingsMutex);
    void queuePassed(const QString& message) EXCLUDES(m_tellingsMutex);
    void queueResolved(const QString& message, const QString& resolution, const QString& reason)
        EXCLUDES(m_tellingsMutex);
    void queueQuestion(const QString& text, const QString& informative, const CatchUpConsent& consent)
        EXCLUDES(m_tellingsMutex);
    // Tells the queued stories in order, by one thread at a time.
    void tellQueued() EXCLUDES(m_presenceMutex, m_missingMutex, m_holdsNoneMutex, m_tellingsMutex);

    OperationWarnings& m_warnings;
    CaptureFolderWatch& m_watch;
    // The watcher that cannot write arriving files, until it has recorded them; only
    // compared, never followed. Exchanged by the watchers' threads.
    std::atomic<const StorageCoordinator*> m_failingWrites{nullptr};
    // Exchanged by the watchers' threads, the catch-ups and the rebuilds.
    std::atomic<Presence> m_presence{Presence::here};
    // Keeps a departure and a catch-up's or an index's news of the folder from crossing;
    // taken before the watch's lock (which is taken before the watcher's own and the
    // backlog's) and the facts' locks.
    Platform::Mutex m_presenceMutex ACQUIRED_BEFORE(CaptureFolderWatch::m_mutex, m_missingMutex,
                                                    m_holdsNoneMutex, m_tellingsMutex);
    // Counts the departures; written under m_presenceMutex.
    std::atomic<std::uint64_t> m_departures{0};
    // Counted files a catch-up found not at their paths; 0 when none is missing.
    Platform::Mutex m_missingMutex;
    std::size_t m_missing GUARDED_BY(m_missingMutex) = 0;
    // The files counted in the capture folder while the folder at its path holds none of
    // them, until one holds them again.
    Platform::Mutex m_holdsNoneMutex;
    std::optional<std::size_t> m_holdsNoneOf GUARDED_BY(m_holdsNoneMutex);
    // Whether that was found of a folder not proven the one counted in.
    bool m_notProven GUARDED_BY(m_holdsNoneMutex) = false;
    // The appearance of a folder at the path last asked about (the departures before it,
    // and its path): each is asked about once.
    std::optional<std::pair<std::uint64_t, QUrl>> m_askedAbout GUARDED_BY(m_holdsNoneMutex);
    // The stories queued and not yet told, and whether a thread is telling them.
    using Telling = std::function<void(OperationWarnings&)>;
    Platform::Mutex m_tellingsMutex;
    std::deque<Telling> m_tellings GUARDED_BY(m_tellingsMutex);
    bool m_telling GUARDED_BY(m_tellingsMutex) = false;
};

} // namespace Tessery
