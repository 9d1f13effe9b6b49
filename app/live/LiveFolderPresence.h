#pragma once

#include "app/live/LiveClock.h"
#include "app/live/LiveLoopRole.h"
#include "platform/concurrency/Mutex.h"
#include "platform/documents/FileSystemIdentity.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace Tessery {

// Whether a watcher's stream still watches the capture folder at its path. The watch
// ends when the folder goes (its disk unmounted, the folder removed or moved away:
// the stream reports it) or when another folder takes its path unseen (a disk mounted
// over it). Once it has ended, the path is looked at now and then until a folder is
// back there, for a new watch to take over. A folder at the path on another disk than
// the one expected is not it: the path is looked at until the expected disk is back.
// The handlers hear of each once, on the event loop (liveLoop), outside any transaction.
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
    // A folder is at the path, on another disk than the one expected.
    using OtherDiskHandler = std::function<void()>;
    static constexpr std::chrono::milliseconds lookInterval{500};

    // The folder at `folderPath` is the one watched: `watched`, or the one there now.
    // With `expectedDisk`, only a folder on that disk is it. With `awaySince`, nothing is
    // watched: the folder has been away since then, and is looked for. Its looks and
    // moments are measured by `clock`.
    explicit LiveFolderPresence(QString folderPath, std::optional<Identity> watched = std::nullopt,
                                std::optional<Platform::FileSystemIdentity> expectedDisk = std::nullopt,
                                std::optional<QDateTime> awaySince = std::nullopt,
                                const LiveClock& clock = LiveClock::steady());

    // The folder at `path` now; none when nothing, or no folder, is there.
    static std::optional<Identity> identityAt(const QString& path);

    // Set before the stream starts.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setOtherDiskHandler(OtherDiskHandler handler) { m_otherDiskHandler = std::move(handler); }
    const std::optional<Identity>& watched() const { return m_watched; }

    // The stream reported that its watch of the folder ended (inside a transaction: the
    // handler hears of it at the next look).
    void noteLost() EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // Tells the handler of a watch that ended, and looks at the path once `lookInterval`
    // has passed since the last look, telling it what changed.
    void look() EXCLUDES(m_mutex) REQUIRES(liveLoop);
    // How long the event loop may wait before the next look.
    std::chrono::milliseconds untilLook() const REQUIRES(liveLoop);
    // When the watch ended by itself; none while it watches. Any thread.
    std::optional<QDateTime> watchEnded() const EXCLUDES(m_mutex);

private:
    void lose(const QDateTime& when, std::optional<Identity> leftBehind) EXCLUDES(m_mutex) REQUIRES(liveLoop);
    void tell(bool present) REQUIRES(liveLoop);
    void tellOtherDisk() REQUIRES(liveLoop);
    // Whether the folder at the path is on the disk expected (any, when none is).
    bool onExpectedDisk() const;
    // Whether a folder at the path is on a disk other than the one expected and the one
    // beneath its mount point.
    bool onAnotherDisk() const;

    QString m_path;
    // Set once, when it is made.
    std::optional<Identity> m_watched;
    std::optional<Platform::FileSystemIdentity> m_expectedDisk;
    const LiveClock& m_clock;
    Handler m_handler;
    OtherDiskHandler m_otherDiskHandler;
    LiveClock::time_point m_lastLook GUARDED_BY(liveLoop);
    // The last moment the watched folder was seen at its path.
    QDateTime m_lastSeen GUARDED_BY(liveLoop);
    // What was at the path when the watch ended: a folder back there differs from it
    // (an empty mount point stays behind when its disk goes).
    std::optional<Identity> m_leftBehind GUARDED_BY(liveLoop);
    bool m_lostNoted GUARDED_BY(liveLoop) = false;
    bool m_goneTold GUARDED_BY(liveLoop) = false;
    bool m_backTold GUARDED_BY(liveLoop) = false;
    bool m_otherDiskTold GUARDED_BY(liveLoop) = false;
    // When the watch ended, for any thread to ask. Taken under the watcher's stream lock,
    // which names it in its order.
    friend class StorageCoordinator;
    mutable Platform::Mutex m_mutex;
    std::optional<QDateTime> m_ended GUARDED_BY(m_mutex);
};

} // namespace Tessery
