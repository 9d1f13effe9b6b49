/*
 * Keeps the identity of the folder a document's rows were counted in, and an id bound on which
 * rows count, both behind one mutex. Recording an identity drops the bound. proofOf compares the
 * folder found at a path against the recorded one.
 */
#include "app/live/CountedFolder.h"

#include "app/live/LiveLogger.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/log/Logger.h"

#include <algorithm>
#include <utility>

namespace Tessery {

std::optional<Platform::FolderIdentity> CountedFolder::identity() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_identity;
}

void CountedFolder::record(std::optional<Platform::FolderIdentity> identity) {
    const Platform::MutexLocker lock(m_mutex);
    m_identity = std::move(identity);
    // A newly recorded folder counts every row again, so any earlier bound goes.
    m_countedUpTo.reset();
}

std::optional<std::int64_t> CountedFolder::countedUpTo() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_countedUpTo;
}

void CountedFolder::boundCounted(std::int64_t upTo) {
    const Platform::MutexLocker lock(m_mutex);
    // Keeps the smallest bound given: with none yet, `upTo` is taken. For example, a bound of 40
    // then boundCounted(70) stays 40.
    m_countedUpTo = std::min(m_countedUpTo.value_or(upTo), upTo);
}

void CountedFolder::recordFolderAt(const QString& path) {
    std::optional<Platform::FolderIdentity> identity = Platform::FolderIdentity::of(path);
    if (!identity) {
        liveLogger().notice("Nothing at %s to record as the folder counted in", path);
        return;
    }
    record(std::move(identity));
}

CountedFolder::Proof CountedFolder::proofOf(const QString& path) const {
    // Copied under the lock, so the disk read below runs without holding it.
    const std::optional<Platform::FolderIdentity> recorded = identity();
    if (!recorded) {
        return Proof::unrecorded;
    }
    const std::optional<Platform::FolderIdentity> found = Platform::FolderIdentity::of(path);
    // Nothing readable at the path is taken as another folder.
    if (!found) {
        return Proof::other;
    }
    switch (found->compare(*recorded)) {
    case Platform::FolderIdentity::Sameness::same:
        return Proof::same;
    case Platform::FolderIdentity::Sameness::other:
        return Proof::other;
    case Platform::FolderIdentity::Sameness::unknown:
        break;
    }
    return Proof::unknown;
}

} // namespace Tessery
