/*
 * Reports whether a local path or a file URL names something on disk, and whether that thing is a
 * folder.
 */
#include "foundation/extensions/FileExistence.h"

#include <QFile>
#include <sys/stat.h>

namespace TessExtensions {

bool fileExists(const QString& path, bool& isDirectory) {
    struct stat status {};
    // An empty path and any stat failure, permission errors and dangling symbolic links included,
    // count as nothing existing.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        isDirectory = false;
        return false;
    }
    isDirectory = S_ISDIR(status.st_mode);
    return true;
}

bool fileExists(const QUrl& url, bool& isDirectory) {
    return fileExists(url.toLocalFile(), isDirectory);
}

bool fileIsDirectory(const QUrl& url) {
    bool isDirectory = false;
    return fileExists(url, isDirectory) && isDirectory;
}

} // namespace TessExtensions
