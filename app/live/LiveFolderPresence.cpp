#include "app/live/LiveFolderPresence.h"

#include "app/live/LiveLogger.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/log/Logger.h"

#include <QFile>
#include <algorithm>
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

} // namespace

LiveFolderPresence::LiveFolderPresence(QString folderPath, std::optional<Identity> watched,
                                       std::optional<Platform::FileSystemIdentity> expectedDisk,
                                       std::optional<QDateTime> awaySince, const LiveClock& clock)
    : m_path(std::move(folderPath))
    , m_watched(awaySince ? std::nullopt
                : watched ? watched
                          : identityAt(m_path))
    , m_expectedDisk(std::move(expectedDisk))
    , m_clock(clock)
    , m_lastLook(m_clock.now())
    , m_lastSeen(awaySince.value_or(m_clock.currentDateTime())) {
    if (awaySince) {
        // What is at the path now is not it (an empty mount point, another disk).
        m_lostNoted = true;
        m_leftBehind = identityAt(m_path);
        const Platform::MutexLocker lock(m_mutex);
        m_ended = awaySince;
    }
}

bool LiveFolderPresence::onAnotherDisk() const {
    if (!m_expectedDisk) {
        return false;
    }
    const std::optional<Platform::FileSystemIdentity> there = Platform::FileSystemIdentity::of(m_path);
    return there && !there->sameAs(*m_expectedDisk) && !there->holdsMountPointOf(*m_expectedDisk);
}

bool LiveFolderPresence::onExpectedDisk() const {
    if (!m_expectedDisk) {
        return true;
    }
    const std::optional<Platform::FileSystemIdentity> there = Platform::FileSystemIdentity::of(m_path);
    return there && there->sameAs(*m_expectedDisk);
}

std::optional<LiveFolderPresence::Identity> LiveFolderPresence::identityAt(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

void LiveFolderPresence::noteLost() {
    lose(m_clock.currentDateTime(), identityAt(m_path));
}

void LiveFolderPresence::lose(const QDateTime& when, std::optional<Identity> leftBehind) {
    if (m_lostNoted) {
        return;
    }
    m_lostNoted = true;
    m_leftBehind = leftBehind;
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
    const std::optional<Identity> there = identityAt(m_path);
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
        // it): the watch sees nothing of it. On another disk it is not the folder at all.
        if (!onExpectedDisk()) {
            lose(m_lastSeen, there);
            tell(false);
            if (onAnotherDisk()) {
                tellOtherDisk();
            }
            return;
        }
        {
            const Platform::MutexLocker lock(m_mutex);
            m_ended = m_lastSeen;
        }
        liveLogger().notice("Another folder is at %s now, watching it anew", lastComponentOf(m_path));
        tell(true);
        return;
    }
    if (!there) {
        m_otherDiskTold = false;
        return;
    }
    const bool changed = there != m_leftBehind || there == m_watched;
    if (m_expectedDisk ? onExpectedDisk() : changed) {
        liveLogger().notice("%s is back, watching it anew", lastComponentOf(m_path));
        tell(true);
    } else if (changed && onAnotherDisk()) {
        tellOtherDisk();
    }
}

void LiveFolderPresence::tellOtherDisk() {
    if (m_otherDiskTold) {
        return;
    }
    m_otherDiskTold = true;
    liveLogger().error("%s is on another disk than the one its files were counted on, not watching it",
                       lastComponentOf(m_path));
    if (m_otherDiskHandler) {
        m_otherDiskHandler();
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
