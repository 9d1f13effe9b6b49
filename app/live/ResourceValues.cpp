/*
 * Describes one item of the capture folder from a single lstat: its name, whether it is a folder,
 * its size when it is a regular file, whether its name starts with a dot, and a content type.
 */
#include "app/live/ResourceValues.h"

#include "app/live/LivePaths.h"
#include "platform/core/Error.h"
#include "platform/uti/TypeIdentifiers.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace Tessery {

ResourceValues ResourceValues::read(const QUrl& url) {
    const QString path = url.toLocalFile();
    struct stat status {};
    // lstat does not follow a symbolic link, so a link is described as itself.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        const int code = errno;
        throw Platform::Error(QStringLiteral("The file “%1” couldn’t be read: %2")
                                  .arg(lastComponent(url), QString::fromLocal8Bit(std::strerror(code))));
    }
    ResourceValues values;
    values.name = lastComponent(url);
    values.isDirectory = S_ISDIR(status.st_mode);
    if (S_ISREG(status.st_mode)) {
        values.fileSize = static_cast<std::int64_t>(status.st_size);
    }
    values.isHidden = values.name.startsWith(QLatin1Char('.'));
    const qsizetype dot = values.name.lastIndexOf(QLatin1Char('.'));
    if (values.isDirectory) {
        values.contentType = QStringLiteral("folder");
    } else if (Platform::isRawImage(path)) {
        values.contentType = QStringLiteral("raw");
    } else if (dot > 0 && dot + 1 < values.name.size()) {
        values.contentType = values.name.mid(dot + 1).toLower();
    }
    return values;
}

} // namespace Tessery
