#pragma once

#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/volumes/VolumeIdentity.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace Tessery {

// The folder a document's rows were counted in, known by its disk's identity and its own
// (see Platform::FolderIdentity), never by its path: what a catch-up and Index Capture
// Folder hold the folder at the capture folder's path to before they add a file or read
// a counted one again. Kept with the document's state between its opens (OwedCatchUps).
// Shared by the document's watchers and its index. Any thread.
class CountedFolder {
public:
    // How a folder stands against the one recorded.
    enum class Proof {
        same,       // proven the one counted in
        other,      // proven another: another disk, or another folder on it
        unknown,    // its disk, or the recorded one's, gives no identity to trust
        unrecorded, // nothing recorded: the document counted in no folder proven so
    };

    // The folder counted in; none when nothing is recorded.
    std::optional<Platform::FolderIdentity> identity() const EXCLUDES(m_mutex);
    // Records `identity` as the folder counted in (none forgets it), every row counted
    // in it.
    void record(std::optional<Platform::FolderIdentity> identity) EXCLUDES(m_mutex);
    // The rows counted in it: those up to this id, the rest counted as they arrived in a
    // folder not proven it; none: every row.
    std::optional<std::int64_t> countedUpTo() const EXCLUDES(m_mutex);
    // Rows after `upTo` were not counted in it (kept with the fewest).
    void boundCounted(std::int64_t upTo) EXCLUDES(m_mutex);
    // Records the folder at `path` as the one counted in. Blocks on the disk.
    void recordFolderAt(const QString& path) EXCLUDES(m_mutex, Platform::mainThread);
    // The folder at `path` (links followed) against the one recorded. Blocks on the disk
    // (its identity is read once per mount).
    Proof proofOf(const QString& path) const EXCLUDES(m_mutex, Platform::mainThread);

private:
    mutable Platform::Mutex m_mutex;
    std::optional<Platform::FolderIdentity> m_identity GUARDED_BY(m_mutex);
    std::optional<std::int64_t> m_countedUpTo GUARDED_BY(m_mutex);
};

} // namespace Tessery
