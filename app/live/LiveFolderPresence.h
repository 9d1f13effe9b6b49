#pragma once

#include "app/live/LiveClock.h"
#include "app/live/LiveLoopRole.h"
#include "platform/concurrency/Mutex.h"
#include "platform/file_events/FileDescriptor.h"
#include "platform/volumes/VolumeIdentity.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace Tessery {

// Whether a watcher's stream still watches the capture folder at its path. The watch
// ends when the folder goes (its disk unmounted, the folder removed or moved away:
// the stream reports it) or when another folder takes its path unseen (a disk mounted
// over it). Once it has ended, the path is looked at now and then until a folder is
// back there, for a new watch to take over; whether it is the folder the document's files
// were counted in is for the catch-up of that watch to tell. A folder on the file system
// the watched folder's disk was mounted on is never that disk back: away is away. The
// handler hears of each once, on the event loop (liveLoop), outside any transaction.
class LiveFolderPresence {
public:
    // The folder at a path, told apart from another one made or mounted there later.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    // `present` false: the watch ended with the folder gone; true: a folder is at the
    // path again (or another one took it), to be watched anew.
    using Handler = std::function<void(bool present)>;
    // A disk mounted at the path (or above it) hides `files` RAW files written into what
    // was there before it: the bare mount point, or a folder made anew in it.
    using HiddenHandler = std::function<void(std::size_t files)>;
    // How many RAW files the folder watched holds that are not counted, as its catch-up
    // found them when it held none of the counted files; none otherwise. Any thread.
    using UncountedFiles = std::function<std::optional<std::size_t>()>;
    static constexpr std::chrono::milliseconds lookInterval{500};

    // The folder at `folderPath` is the one watched: the one `predecessor` watched, when
    // this takes its watch over, or the one there now. With `awaySince`, nothing is
    // watched: the folder has been away since then, and is looked for. Its looks and
    // moments are measured by `clock`.
    explicit LiveFolderPresence(QString folderPath, const LiveFolderPresence* predecessor = nullptr,
                                std::optional<QDateTime> awaySince = std::nullopt,
                                const LiveClock& clock = LiveClock::steady());

    // The folder at `path` now; none when nothing, or no folder, is there.
    static std::optional<Identity> identityAt(const QString& path);

    // Set before the stream starts.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setHiddenHandler(HiddenHandler handler) { m_hiddenHandler = std::move(handler); }
    void setUncountedFiles(UncountedFiles files) { m_uncountedFiles = std::move(files); }
    const std::optional<Identity>& watched() const { return m_watched; }
    // The folder watched as its disk knows it (see Platform::FolderIdentity); none when
    // none was watched or nothing could be read of it.
    const std::optional<Platform::FolderIdentity>& identity() const { return m_identity; }
    // Whether the folder watched is no longer at its path, by a look now: it went, or
    // another folder is there. False when none was watched. Any thread.
    bool watchedAway() const;
    // Whether the folder at the path, by a look now, is the one watched: on the disk it was
    // watched on, and the same folder of it where that disk keeps inode numbers (a FUSE
    // file system may give a folder another one between two looks). Any thread.
    bool watchedHere() const;

    // The stream reported that its watch of the folder ended (inside a transaction: the
    // handler hears of it at the next look).
    void noteLost() EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // Tells the handler of a watch that ended, and looks at the path once `lookInterval`
    // has passed since the last look, telling it what changed.
    void look() EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // Runs `hook` on the event loop after each look at the path, once what it found is told
    // (tests count looks); nullptr removes it.
    static void setLookedHookForTesting(std::function<void()> hook);
    // How long the event loop may wait before the next look.
    std::chrono::milliseconds untilLook() const REQUIRES(liveLoop);
    // RAW files arrived in the folder watched (`files` less those gone), since the catch-up
    // last compared it: a disk mounted over it hides them as well. The loop.
    void noteArrivals(int files) { m_arrivals += files; }
    // The folder was compared: what arrived before is in its count. Any thread.
    void noteCompared() { m_arrivals = 0; }
    // When the watch ended by itself; none while it watches. Any thread.
    std::optional<QDateTime> watchEnded() const EXCLUDES(m_mutex);
    // The folder at the path was counted anew at the user's word: whatever folder is there
    // is the one to watch, even one made beneath the disk's mount point. Any thread.
    void noteCountedAnew() { m_countedAnew = true; }

private:
    // The device of the file system that the disk holding `watched` is mounted on, found
    // from the folders above `path`; none when one file system holds them up to the root.
    // Found with the folder watched, and handed on with it: by the time a watch is taken
    // over, another disk may be mounted at the path.
    static std::optional<std::uint64_t> deviceBeneath(const QString& path,
                                                      const std::optional<Identity>& watched);
    // What the disk of `watched`, the folder at `path`, knows of it.
    static std::optional<Platform::FolderIdentity> identityOf(const QString& path,
                                                              const std::optional<Identity>& watched);
    // The look at the path itself.
    void lookAtPath() EXCLUDES(m_mutex) REQUIRES(liveLoop);
    void lose(const QDateTime& when, std::optional<Identity> leftBehind) EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // What was left behind at `path` (`leftBehind`), held open while it is still there.
    static Platform::FileDescriptor holdLeftBehind(const QString& path,
                                                   const std::optional<Identity>& leftBehind);
    void tell(bool present) REQUIRES(liveLoop);
    // Tells the hidden handler of the RAW files left beneath `there`, the folder now at
    // the path: what was left behind when the watch ended, or the folder watched.
    void tellHidden(const Identity& there, bool watchedCovered) REQUIRES(liveLoop);

    QString m_path;
    // Set once, when it is made.
    std::optional<Identity> m_watched;
    // Where what the watched folder's disk uncovers as it goes lies: only a folder on it is
    // left behind at the path.
    const std::optional<std::uint64_t> m_beneath;
    // Set once, with the folder watched.
    const std::optional<Platform::FolderIdentity> m_identity;
    const LiveClock& m_clock;
    Handler m_handler;
    HiddenHandler m_hiddenHandler;
    UncountedFiles m_uncountedFiles;
    LiveClock::time_point m_lastLook GUARDED_BY(liveLoop);
    // The last moment the watched folder was seen at its path.
    QDateTime m_lastSeen GUARDED_BY(liveLoop);
    // What the watched folder's disk left at the path as it went (its bare mount point, or
    // a folder beneath it), or a folder made there since on the file system beneath it: a
    // folder back there differs from it.
    std::optional<Identity> m_leftBehind GUARDED_BY(liveLoop);
    // What was left behind, held open (not its contents, nor its disk's mount: it is on
    // the disk beneath), so that what a disk mounted over it hides can still be counted.
    Platform::FileDescriptor m_leftBehindFolder GUARDED_BY(liveLoop);
    // Written by the loop, reset by a comparison's task.
    std::atomic<std::int64_t> m_arrivals{0};
    bool m_lostNoted GUARDED_BY(liveLoop) = false;
    bool m_goneTold GUARDED_BY(liveLoop) = false;
    bool m_backTold GUARDED_BY(liveLoop) = false;
    // Set by an index's task, taken by the loop's next look.
    std::atomic<bool> m_countedAnew{false};
    // When the watch ended, for any thread to ask. Taken under the watcher's stream lock,
    // which names it in its order.
    friend class StorageCoordinator;
    mutable Platform::Mutex m_mutex;
    std::optional<QDateTime> m_ended GUARDED_BY(m_mutex);
};

} // namespace Tessery
