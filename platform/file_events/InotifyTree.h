#pragma once

#include "platform/file_events/FileEventFlags.h"

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct inotify_event;

namespace Platform {

// One reported change, before it is handed to the client.
struct PendingFileEvent {
    std::string path;
    FileEventFlags flags = 0;
    FileEventId id = 0;
};

// Why a folder could not be watched.
struct WatchFailure {
    QString path;
    QString reason;
};

// The watches of one inotify instance over folder trees, and the translation of the
// kernel's records into events with the file-system events service's flags. Used by
// one thread at a time.
class InotifyTree {
public:
    InotifyTree(int inotifyFd, FileEventFlags createFlags);

    // Watches `root` and every folder under it. Gives the reason when that fails.
    std::optional<WatchFailure> watchRoot(const std::string& root);

    // Translates `length` bytes of inotify records, appending events to `out`.
    void translate(const char* data, std::size_t length, std::vector<PendingFileEvent>& out);

    // Called when a read left the kernel queue empty: the creates of paths scanned a
    // little before have all been read, so those paths need no more watching for.
    void queueDrained();

    std::size_t watchCount() const { return m_pathsByWatch.size(); }
    // Whether every root's watch is gone (its folder removed or moved away, its file
    // system unmounted): nothing under the roots is reported any more.
    bool rootsLost() const { return !m_roots.empty() && m_lostRoots.size() == m_roots.size(); }

private:
    enum class WatchResult { added, gone, failed };

    void handle(const inotify_event& event, const char* rest, const char* end,
                std::vector<PendingFileEvent>& out);
    void handleOverflow(std::vector<PendingFileEvent>& out);
    WatchResult addWatch(const std::string& path, bool isRoot, WatchFailure* failure);
    // Watches `top` and the folders below it. With `out`, everything found below `top`
    // is reported as created and a failure is reported instead of returned.
    bool watchTree(const std::string& top, bool isRoot, std::vector<PendingFileEvent>* out,
                   WatchFailure* failure);
    void dropTree(const std::string& folder);
    void forgetWatch(int wd);
    void retarget(const std::string& from, const std::string& to);
    bool isRoot(const std::string& path) const;
    void report(std::vector<PendingFileEvent>& out, std::string path, FileEventFlags flags) const;
    void rememberScanned(const std::string& path);
    // Reports, once, that the watch of `root` ended, flagged rootChanged with `flags`.
    void loseRoot(const std::string& root, FileEventFlags flags, std::vector<PendingFileEvent>& out);

    int m_fd;
    FileEventFlags m_createFlags;
    std::vector<std::string> m_roots;
    std::unordered_set<std::string> m_lostRoots;
    std::unordered_map<int, std::string> m_pathsByWatch;
    std::unordered_map<std::string, int> m_watchesByPath;
    // Files written since they were last closed; reported as modified at close.
    std::unordered_set<std::string> m_written;
    // Paths reported by scanning a new folder whose own create may still be queued,
    // with when they were scanned, oldest first.
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> m_scanned;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> m_scanOrder;
    // Folders renamed within the tree, by the rename's cookie.
    std::unordered_map<std::uint32_t, std::string> m_renamedFolders;
};

} // namespace Platform
