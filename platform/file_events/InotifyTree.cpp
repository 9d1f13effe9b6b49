/*
 * Keeps inotify watches over whole folder trees and turns the kernel's records into events that
 * carry the file-system events service's flags. watchRoot and the handlers of new folders go
 * through watchTree, which calls addWatch for each folder and walks it depth-first. translate cuts
 * a read buffer into records and passes each one to handle. handle updates the two watch maps, the
 * written-file set, the scanned-path table and the rename cookies, and emits events through
 * report. The two maps must stay mirror images, and addWatch, dropTree, forgetWatch and retarget
 * each keep them so. queueDrained has to be called after each read that empties the kernel queue,
 * or scanned paths are never expired.
 */
#include "platform/file_events/InotifyTree.h"

#include "platform/file_events/FileEventIds.h"
#include "platform/log/Logger.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace Platform {

namespace {

// IN_ONLYDIR makes a watch on anything but a folder fail with ENOTDIR. IN_EXCL_UNLINK stops events
// for children that have already been unlinked.
constexpr std::uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                    IN_EXCL_UNLINK;

const Logger& logger() {
    static const Logger instance(QStringLiteral("Platform"), QStringLiteral("FileEvents"));
    return instance;
}

// A slash is added only when the folder lacks a trailing one: "/" and "a" give "/a", and "/x" and
// "a" give "/x/a".
std::string join(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// Matches whole path components only. "/a/b" and "/a/b/c" are within "/a/b", but "/a/bc" is not,
// because the character after the prefix is 'c'. Every path is within "/".
bool isWithin(const std::string& path, const std::string& folder) {
    if (folder == "/") {
        return true;
    }
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// "/a/b" gives "/a", "/a" gives "/", and a path without a slash comes back unchanged.
std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return path;
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The kind of an item that is still there; a file when it is already gone.
FileEventFlags kindOf(const std::string& path) {
    struct stat info {};
    // lstat does not follow the link, so a symbolic link is reported as a link and not as its
    // target.
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return FileEventFlag::itemIsDir;
        }
        if (S_ISLNK(info.st_mode)) {
            return FileEventFlag::itemIsSymlink;
        }
    }
    return FileEventFlag::itemIsFile;
}

// Takes `type` from readdir's d_type. When the file system leaves it DT_UNKNOWN, the kind is read
// with lstat instead.
FileEventFlags kindOf(unsigned char type, const std::string& path) {
    switch (type) {
    case DT_DIR:
        return FileEventFlag::itemIsDir;
    case DT_LNK:
        return FileEventFlag::itemIsSymlink;
    case DT_UNKNOWN:
        return kindOf(path);
    default:
        return FileEventFlag::itemIsFile;
    }
}

QString describeWatchFailure(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("the inotify watch limit of this user is reached "
                              "(raise fs.inotify.max_user_watches to watch more folders)");
    case ENOMEM:
        return QStringLiteral("the kernel has no memory left for another inotify watch");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Only these two errors stop a tree walk. Any other error on a folder below a root only skips that
// folder.
bool isFatal(int error) {
    return error == ENOSPC || error == ENOMEM;
}

// Whether the records after `rest` hold the other half of the rename `cookie`.
bool hasRenameTarget(std::uint32_t cookie, const char* rest, const char* end) {
    // Looks only at the rest of the current read buffer. If the IN_MOVED_TO record comes in a
    // later read, the folder is dropped as moved out, and that later record rescans it as moved
    // in.
    while (rest + sizeof(inotify_event) <= end) {
        const auto* event = reinterpret_cast<const inotify_event*>(rest);
        if ((event->mask & IN_MOVED_TO) && event->cookie == cookie) {
            return true;
        }
        rest += sizeof(inotify_event) + event->len;
    }
    return false;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

} // namespace

InotifyTree::InotifyTree(int inotifyFd, FileEventFlags createFlags)
    : m_fd(inotifyFd)
    , m_createFlags(createFlags) {}

std::optional<WatchFailure> InotifyTree::watchRoot(const std::string& root) {
    m_roots.push_back(root);
    WatchFailure failure;
    if (!watchTree(root, true, nullptr, &failure)) {
        return failure;
    }
    return std::nullopt;
}

// Returns gone for a folder below a root that vanished, and for its non-fatal errors. Returns
// failed for ENOSPC or ENOMEM, and for any error on a root.
InotifyTree::WatchResult InotifyTree::addWatch(const std::string& path, bool isRoot, WatchFailure* failure) {
    // A watched path's own symbolic link is followed; links below it are not.
    const std::uint32_t mask = watchMask | (isRoot ? 0u : std::uint32_t(IN_DONT_FOLLOW));
    const int wd = ::inotify_add_watch(m_fd, path.c_str(), mask);
    if (wd < 0) {
        const int error = errno;
        if (!isRoot && (error == ENOENT || error == ENOTDIR)) {
            return WatchResult::gone; // removed or replaced since it was listed
        }
        const QString text = describeWatchFailure(error);
        logger().error("Cannot watch %s: %{public}s", QFile::decodeName(QByteArray::fromStdString(path)),
                       text);
        if (failure) {
            *failure = WatchFailure{QFile::decodeName(QByteArray::fromStdString(path)), text};
        }
        return isFatal(error) || isRoot ? WatchResult::failed : WatchResult::gone;
    }
    // The kernel returns the same descriptor for an inode it already watches. A stale path entry
    // under that descriptor is erased so that each map keeps one entry per watch.
    const auto known = m_pathsByWatch.find(wd);
    if (known != m_pathsByWatch.end() && known->second != path) {
        m_watchesByPath.erase(known->second);
    }
    m_pathsByWatch[wd] = path;
    m_watchesByPath[path] = wd;
    return WatchResult::added;
}

// Returns false only when `out` is null and a watch fails fatally; a failing root always fails
// here.
bool InotifyTree::watchTree(const std::string& top, bool isRoot, std::vector<PendingFileEvent>* out,
                            WatchFailure* failure) {
    switch (addWatch(top, isRoot, failure)) {
    case WatchResult::gone:
        return true;
    case WatchResult::failed:
        // While the tree is live, a failed watch is reported as mustScanSubDirs so the client
        // rescans, and the caller's handling goes on.
        if (out) {
            report(*out, top, FileEventFlag::mustScanSubDirs);
            return true;
        }
        return false;
    case WatchResult::added:
        break;
    }
    std::vector<std::string> folders{top};
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        // A folder that cannot be opened any more, for instance one removed after it was watched,
        // is skipped without a report.
        const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
        if (!directory) {
            continue;
        }
        std::vector<std::pair<std::string, unsigned char>> entries;
        while (const dirent* entry = ::readdir(directory.get())) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                entries.emplace_back(entry->d_name, entry->d_type);
            }
        }
        // Sorting by name, then by type, is needed only when events are emitted, so that they come
        // out in name order.
        if (out) {
            std::sort(entries.begin(), entries.end());
        }
        std::vector<std::string> subfolders;
        for (const auto& [name, type] : entries) {
            std::string path = join(folder, name);
            const FileEventFlags kind = kindOf(type, path);
            if (out) {
                report(*out, path, FileEventFlag::itemCreated | kind);
                // The folder's watch exists before its listing, so the kernel may still queue an
                // IN_CREATE for this path. The record lets handle skip that second report.
                rememberScanned(path);
            }
            if (kind != FileEventFlag::itemIsDir) {
                continue;
            }
            switch (addWatch(path, false, failure)) {
            case WatchResult::gone:
                break;
            case WatchResult::failed:
                if (!out) {
                    return false;
                }
                report(*out, path, FileEventFlag::mustScanSubDirs);
                break;
            case WatchResult::added:
                subfolders.push_back(std::move(path));
                break;
            }
        }
        // Visit subfolders in name order.
        folders.insert(folders.end(), std::make_move_iterator(subfolders.rbegin()),
                       std::make_move_iterator(subfolders.rend()));
    }
    return true;
}

void InotifyTree::translate(const char* data, std::size_t length, std::vector<PendingFileEvent>& out) {
    const char* const end = data + length;
    const char* cursor = data;
    // A trailing partial record is ignored. The cursor is moved past the name before handle runs,
    // so `rest` points at the records that follow.
    while (cursor + sizeof(inotify_event) <= end) {
        const auto* event = reinterpret_cast<const inotify_event*>(cursor);
        cursor += sizeof(inotify_event) + event->len;
        handle(*event, cursor, end, out);
    }
}

void InotifyTree::handle(const inotify_event& event, const char* rest, const char* end,
                         std::vector<PendingFileEvent>& out) {
    using namespace FileEventFlag;
    // An overflow record names no watch, so it is handled before the descriptor lookup.
    if (event.mask & IN_Q_OVERFLOW) {
        handleOverflow(out);
        return;
    }
    const auto watched = m_pathsByWatch.find(event.wd);
    if (watched == m_pathsByWatch.end()) {
        return; // a watch dropped earlier
    }
    const std::string folder = watched->second;
    // Watches removed by dropTree were already erased from the map and stop at the lookup above.
    // Only watches the kernel dropped by itself get here.
    if (event.mask & IN_IGNORED) {
        // The kernel dropped the watch by itself (its file system went, for one).
        if (isRoot(folder)) {
            loseRoot(folder, none, out);
        }
        forgetWatch(event.wd);
        return;
    }
    // A record without a name is about the watched folder itself.
    if (event.len == 0 || event.name[0] == '\0') {
        if (event.mask & IN_UNMOUNT) {
            // Its watch goes with the file system.
            if (isRoot(folder)) {
                loseRoot(folder, unmount, out);
            } else {
                report(out, folder, unmount);
            }
            return;
        }
        // About the watched folder itself: its parent's watch reports it, except for a root.
        if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) && isRoot(folder)) {
            const FileEventFlags flags =
                itemIsDir | ((event.mask & IN_DELETE_SELF) ? itemRemoved : itemRenamed);
            dropTree(folder);
            // Whatever comes to the path later is another folder, watched by nobody. A
            // stream that watches its roots hears both in one report.
            if (m_createFlags & FileEventCreateFlag::watchRoot) {
                loseRoot(folder, flags, out);
            } else {
                report(out, folder, flags);
                loseRoot(folder, none, out);
            }
        }
        return;
    }
    std::string path = join(folder, event.name);
    const bool isDir = event.mask & IN_ISDIR;
    if (event.mask & IN_CREATE) {
        // A path reported by a scan less than about 100 ms before, or since the last drained read,
        // is not reported again.
        if (m_scanned.erase(path) > 0) {
            return; // already reported by the scan of its new parent folder
        }
        report(out, path, itemCreated | (isDir ? itemIsDir : kindOf(path)));
        if (isDir) {
            // The new folder is watched and scanned with `out`, so items that were already inside
            // it are reported as created.
            watchTree(path, false, &out, nullptr);
        }
    } else if (event.mask & IN_DELETE) {
        m_scanned.erase(path);
        m_written.erase(path);
        report(out, path, itemRemoved | (isDir ? itemIsDir : itemIsFile));
        if (isDir) {
            dropTree(path);
        }
    } else if (event.mask & IN_MODIFY) {
        // A write only marks the file. The report waits for IN_CLOSE_WRITE, so many writes before
        // one close give a single itemModified. A close without any write gives nothing.
        if (!isDir) {
            m_written.insert(path);
        }
    } else if (event.mask & IN_CLOSE_WRITE) {
        if (m_written.erase(path) > 0) {
            report(out, path, itemModified | itemIsFile);
        }
    } else if (event.mask & IN_ATTRIB) {
        // inotify's IN_ATTRIB does not tell inode changes from extended-attribute changes, so both
        // flags are set.
        report(out, path, itemInodeMetaMod | itemXattrMod | (isDir ? itemIsDir : kindOf(path)));
    } else if (event.mask & IN_MOVED_FROM) {
        m_scanned.erase(path);
        m_written.erase(path);
        report(out, path, itemRenamed | (isDir ? itemIsDir : itemIsFile));
        if (isDir) {
            // A rename inside the tree keeps the folder's watches. The cookie links this half to
            // its IN_MOVED_TO, which then renames the stored paths instead of watching the folders
            // again.
            if (hasRenameTarget(event.cookie, rest, end)) {
                m_renamedFolders[event.cookie] = path;
            } else {
                dropTree(path); // moved out of the watched tree
            }
        }
    } else if (event.mask & IN_MOVED_TO) {
        report(out, path, itemRenamed | (isDir ? itemIsDir : kindOf(path)));
        if (isDir) {
            const auto renamed = m_renamedFolders.find(event.cookie);
            if (renamed != m_renamedFolders.end()) {
                retarget(renamed->second, path);
                m_renamedFolders.erase(renamed);
            } else {
                watchTree(path, false, &out, nullptr); // moved in from outside
            }
        }
    }
}

// Every root is flagged for rescanning. Roots still watched are walked again without events, which
// adds watches for folders made while records were lost; folders already watched get their same
// descriptors back.
void InotifyTree::handleOverflow(std::vector<PendingFileEvent>& out) {
    using namespace FileEventFlag;
    logger().error("The kernel dropped file events; clients must scan their folders again");
    for (const std::string& root : m_roots) {
        report(out, root, mustScanSubDirs | kernelDropped);
    }
    // Folders made while events were lost have no watch yet.
    m_written.clear();
    m_renamedFolders.clear();
    for (const std::string& root : m_roots) {
        if (m_watchesByPath.count(root) > 0) {
            watchTree(root, true, nullptr, nullptr);
        }
    }
}

void InotifyTree::loseRoot(const std::string& root, FileEventFlags flags,
                           std::vector<PendingFileEvent>& out) {
    // insert gives false for a root already lost, so each root is reported lost at most once and
    // rootsLost counts it once.
    if (!m_lostRoots.insert(root).second) {
        return;
    }
    logger().error("No longer watching %s: the folder went or its file system was unmounted",
                   QFile::decodeName(QByteArray::fromStdString(root)));
    report(out, root, flags | FileEventFlag::rootChanged);
}

// Scanning a path again gives it a newer time. The older queue entry then no longer matches and is
// skipped in queueDrained.
void InotifyTree::rememberScanned(const std::string& path) {
    const auto now = std::chrono::steady_clock::now();
    m_scanned[path] = now;
    m_scanOrder.emplace_back(now, path);
}

void InotifyTree::queueDrained() {
    // An item can be listed a moment before the system call that makes it queues its
    // create; the margin covers that.
    const auto expired = std::chrono::steady_clock::now() - std::chrono::milliseconds(100);
    while (!m_scanOrder.empty() && m_scanOrder.front().first < expired) {
        const auto found = m_scanned.find(m_scanOrder.front().second);
        // Only the queue entry whose time equals the path's latest scan time erases it.
        if (found != m_scanned.end() && found->second == m_scanOrder.front().first) {
            m_scanned.erase(found);
        }
        m_scanOrder.pop_front();
    }
}

// Removes the kernel watch of `folder` and of each folder under it, along with their written-file
// marks. dropTree("/a/b") keeps "/a/bc".
void InotifyTree::dropTree(const std::string& folder) {
    for (auto it = m_pathsByWatch.begin(); it != m_pathsByWatch.end();) {
        if (isWithin(it->second, folder)) {
            ::inotify_rm_watch(m_fd, it->first);
            m_watchesByPath.erase(it->second);
            it = m_pathsByWatch.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m_written, [&](const std::string& path) { return isWithin(path, folder); });
}

void InotifyTree::forgetWatch(int wd) {
    const auto found = m_pathsByWatch.find(wd);
    if (found == m_pathsByWatch.end()) {
        return;
    }
    const auto byPath = m_watchesByPath.find(found->second);
    // The path may already be watched again under a newer descriptor, so it is unmapped only while
    // it still points at this one.
    if (byPath != m_watchesByPath.end() && byPath->second == wd) {
        m_watchesByPath.erase(byPath);
    }
    m_pathsByWatch.erase(found);
}

// Moving from "/r/a" to "/r/b" turns "/r/a/x" into "/r/b/x" and keeps its descriptor. Written-file
// marks under the old path are dropped, not moved.
void InotifyTree::retarget(const std::string& from, const std::string& to) {
    for (auto& [wd, path] : m_pathsByWatch) {
        if (isWithin(path, from)) {
            m_watchesByPath.erase(path);
            path = to + path.substr(from.size());
            m_watchesByPath[path] = wd;
        }
    }
    std::erase_if(m_written, [&](const std::string& path) { return isWithin(path, from); });
}

bool InotifyTree::isRoot(const std::string& path) const {
    return std::find(m_roots.begin(), m_roots.end(), path) != m_roots.end();
}

// Without fileEvents, a path that is not a root and has no streamLevel bit is reported as its
// parent folder. Flags are cut down to the streamLevel bits, and an equal event anywhere in `out`
// suppresses the new one. With fileEvents, only an identical event just before it is dropped. Each
// event that is kept takes the next identifier.
void InotifyTree::report(std::vector<PendingFileEvent>& out, std::string path, FileEventFlags flags) const {
    if (!(m_createFlags & FileEventCreateFlag::fileEvents)) {
        // Folder-level events: the folder that changed, once per delivery.
        if (!isRoot(path) && !(flags & FileEventFlag::streamLevel)) {
            path = parentOf(path);
        }
        flags &= FileEventFlag::streamLevel;
        const bool known = std::any_of(out.begin(), out.end(), [&](const PendingFileEvent& event) {
            return event.path == path && event.flags == flags;
        });
        if (known) {
            return;
        }
    } else if (!out.empty() && out.back().path == path && out.back().flags == flags) {
        return; // the same change twice in a row
    }
    out.push_back(PendingFileEvent{std::move(path), flags, nextFileEventId()});
}

} // namespace Platform
