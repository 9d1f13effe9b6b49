#include "session_core/indexing/WalkFileSystem.h"

#include <fcntl.h>

namespace Keelstone {

int WalkFileSystem::openFolder(int parent, const QString&, const char* name) const {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int WalkFileSystem::status(int parent, const QString&, const char* name, struct stat& result) const {
    return ::fstatat(parent, name, &result, AT_SYMLINK_NOFOLLOW);
}

const WalkFileSystem& WalkFileSystem::system() {
    static const WalkFileSystem instance;
    return instance;
}

} // namespace Keelstone
