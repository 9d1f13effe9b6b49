/*
 * Probes for a held flock by taking a non-blocking exclusive lock through a new descriptor, then
 * closing it.
 */
#include "platform/testing/FileLockProbe.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Testing {

bool heldElsewhere(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Any failure counts as held, not only EWOULDBLOCK.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace Testing
