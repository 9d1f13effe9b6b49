#include "app/live/LiveFolderPresence.h"

#include "app/live/LiveLogger.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "session_core/indexing/CaptureFolderWalk.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>

namespace Tessery {

namespace {

QString lastComponentOf(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

Platform::Mutex lookedHookMutex;
std::function<void()> lookedHook GUARDED_BY(lookedHookMutex);

} // namespace

void LiveFolderPresence::setLookedHookForTesting(std::function<void()> hook) {
    const Platform::MutexLocker lock(lookedHookMutex);
    lookedHook = std::move(hook);
}

LiveFolderPresence::LiveFolderPresence(QString folderPath, const LiveFolderPresence* predecessor,
                                       std::optional<QDateTime> awaySince, const LiveClock& clock)
    : m_path(std::move(folderPath))
    , m_watched(awaySince     ? std::nullopt
                : predecessor ? predecessor->m_watched
                              : identityAt(m_path))
    , m_beneath(awaySince     ? std::nullopt
                : predecessor ? predecessor->m_beneath
                              : deviceBeneath(m_path, m_watched))
    , m_identity(awaySince     ? std::nullopt
                 : predecessor ? predecessor->m_identity
                               : identityOf(m_path, m_watched))
    , m_clock(clock)
    , m_lastLook(m_clock.now())
    , m_lastSeen(awaySince.value_or(m_clock.currentDateTime())) {
    if (awaySince) {
        // What is at the path now is not it (an empty mount point).
        m_lostNoted = true;
        m_leftBehind = identityAt(m_path);
        m_leftBehindFolder = holdLeftBehind(m_path, m_leftBehind);
        const Platform::MutexLocker lock(m_mutex);
        m_ended = awaySince;
    }
}

std::optional<Platform::FolderIdentity>
LiveFolderPresence::identityOf(const QString& path, const std::optional<Identity>& watched) {
    if (!watched) {
        return std::nullopt;
    }
    std::optional<Platform::FolderIdentity> identity = Platform::FolderIdentity::of(path);
    // Read a moment later: the folder watched, or nothing known of it.
    if (identity && identity->inode != watched->inode) {
        return std::nullopt;
    }
    return identity;
}

std::optional<LiveFolderPresence::Identity> LiveFolderPresence::identityAt(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool LiveFolderPresence::watchedAway() const {
    return m_watched && identityAt(m_path) != m_watched;
}

bool LiveFolderPresence::watchedHere() const {
    const std::optional<Identity> there = identityAt(m_path);
    if (!m_watched || !there || there->device != m_watched->device) {
        return false;
    }
    return !m_identity || !m_identity->volume.keepsInodes || there->inode == m_watched->inode;
}

std::optional<std::uint64_t> LiveFolderPresence::deviceBeneath(const QString& path,
                                                               const std::optional<Identity>& watched) {
    if (!watched) {
        return std::nullopt;
    }
    // The first folder up the path on another device: the file system the disk is mounted
    // on. Folders no longer there (the disk went already) are passed over.
    QString folder = QDir::cleanPath(path);
    for (;;) {
        if (const std::optional<Identity> there = identityAt(folder);
            there && there->device != watched->device) {
            return there->device;
        }
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || folder == QStringLiteral("/")) {
            return std::nullopt;
        }
        folder = slash == 0 ? QStringLiteral("/") : folder.left(slash);
    }
}

void LiveFolderPresence::noteLost() {
    // Heard once the events before it are written, when another disk, or a folder made
    // anew, may have taken the path already: only what the watched folder's disk uncovered
    // as it went is left behind; anything else there is a folder to watch anew.
    std::optional<Identity> there = identityAt(m_path);
    if (there && there->device != m_beneath) {
        there.reset();
    }
    lose(m_clock.currentDateTime(), there);
}

void LiveFolderPresence::lose(const QDateTime& when, std::optional<Identity> leftBehind) {
    if (m_lostNoted) {
        return;
    }
    m_lostNoted = true;
    m_leftBehind = leftBehind;
    m_leftBehindFolder = holdLeftBehind(m_path, m_leftBehind);
    {
        const Platform::MutexLocker lock(m_mutex);
        m_ended = when;
    }
    liveLogger().error("Lost the watch of %s: it went or its disk was removed", lastComponentOf(m_path));
}

void LiveFolderPresence::look() {
    if (m_lostNoted) {
        tell(false);
    }
    const LiveClock::time_point now = m_clock.now();
    if (m_backTold || now - m_lastLook < lookInterval) {
        return;
    }
    m_lastLook = now;
    lookAtPath();
    std::function<void()> hook;
    {
        const Platform::MutexLocker lock(lookedHookMutex);
        hook = lookedHook;
    }
    if (hook) {
        hook();
    }
}

void LiveFolderPresence::lookAtPath() {
    const std::optional<Identity> there = identityAt(m_path);
    // Counted anew while it was watched, or away: what the next look finds.
    const bool countedAnew = m_countedAnew.exchange(false);
    if (!m_lostNoted) {
        if (there == m_watched) {
            m_lastSeen = m_clock.currentDateTime();
            return;
        }
        if (!there) {
            // Gone without the stream telling (a folder above it moved away): its watch
            // follows the folder, not the path.
            lose(m_lastSeen, std::nullopt);
            tell(false);
            return;
        }
        // Another folder took the path without the stream noticing (a disk mounted over
        // it): the watch sees nothing of it.
        {
            const Platform::MutexLocker lock(m_mutex);
            m_ended = m_lastSeen;
        }
        liveLogger().notice("Another folder is at %s now, watching it anew", lastComponentOf(m_path));
        tellHidden(*there, true);
        tell(true);
        return;
    }
    if (countedAnew && there) {
        // Counted anew at the user's word: what is there now is the folder.
        m_leftBehind.reset();
        m_leftBehindFolder.reset();
        liveLogger().notice("%s was counted anew, watching it", lastComponentOf(m_path));
        tell(true);
        return;
    }
    if (there && there != m_watched && m_beneath && there->device == *m_beneath) {
        // A folder on the file system the watched folder's disk was mounted on is not that
        // disk back: the capture program made it in the bare mount point while the drive is
        // away. It is what lies beneath the drive once it is back.
        if (there != m_leftBehind) {
            liveLogger().notice(
                "A folder was made at %s beneath its disk's mount point; the disk is still away",
                lastComponentOf(m_path));
            m_leftBehind = there;
            m_leftBehindFolder = holdLeftBehind(m_path, m_leftBehind);
        }
        return;
    }
    if (there && (there != m_leftBehind || there == m_watched)) {
        liveLogger().notice("%s is back, watching it anew", lastComponentOf(m_path));
        tellHidden(*there, false);
        tell(true);
    }
}

Platform::FileDescriptor LiveFolderPresence::holdLeftBehind(const QString& path,
                                                            const std::optional<Identity>& leftBehind) {
    if (!leftBehind) {
        return {};
    }
    // O_PATH: the folder is held, never read through, and its disk stays free to go.
    Platform::FileDescriptor folder(
        ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!folder.isValid() || ::fstat(folder.get(), &info) != 0 ||
        Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)} !=
            *leftBehind) {
        return {};
    }
    return folder;
}

void LiveFolderPresence::tellHidden(const Identity& there, bool watchedCovered) {
    std::size_t files = 0;
    if (watchedCovered) {
        // The folder watched is beneath a disk now (not moved away: that stays on its own).
        // Those it held when compared, and those that arrived since, counted as they came.
        if (m_watched && m_watched->device != there.device && m_uncountedFiles) {
            const std::optional<std::size_t> uncounted = m_uncountedFiles();
            files =
                uncounted ? *uncounted + static_cast<std::size_t>(std::max<std::int64_t>(m_arrivals, 0)) : 0;
        }
    } else if (m_leftBehindFolder.isValid() && m_leftBehind && m_leftBehind->device != there.device) {
        // What stayed at the path when the watch ended is beneath the disk back over it,
        // unless it went meanwhile: counted through the descriptor, which still reaches it.
        struct stat info {};
        if (::fstat(m_leftBehindFolder.get(), &info) == 0 && info.st_nlink > 0) {
            try {
                files = Keelstone::walkCaptureFolder(
                            QStringLiteral("/proc/self/fd/%1").arg(m_leftBehindFolder.get()), std::nullopt,
                            liveLogger())
                            .size();
            } catch (const std::exception& error) {
                liveLogger().error("Could not look beneath %s: %s", lastComponentOf(m_path),
                                   Platform::describe(error));
            }
        }
    }
    m_leftBehindFolder.reset();
    if (files == 0) {
        return;
    }
    liveLogger().error("%lld files in %s are hidden beneath the disk mounted there",
                       static_cast<long long>(files), lastComponentOf(m_path));
    if (m_hiddenHandler) {
        m_hiddenHandler(files);
    }
}

std::chrono::milliseconds LiveFolderPresence::untilLook() const {
    const auto left =
        lookInterval - std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - m_lastLook);
    return std::max(left, std::chrono::milliseconds(0));
}

std::optional<QDateTime> LiveFolderPresence::watchEnded() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_ended;
}

void LiveFolderPresence::tell(bool present) {
    bool& told = present ? m_backTold : m_goneTold;
    if (told) {
        return;
    }
    told = true;
    if (m_handler) {
        m_handler(present);
    }
}

} // namespace Tessery
