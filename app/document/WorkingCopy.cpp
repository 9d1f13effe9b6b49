#include "app/document/WorkingCopy.h"

#include "foundation/extensions/FileDownload.h"
#include "platform/documents/DocumentError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessery {

namespace {

void removeWithCompanions(const QByteArray& path) {
    ::unlink(path.constData());
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        ::unlink((path + suffix).constData());
    }
}

} // namespace

QString WorkingCopy::folder() {
    const QString path = TessExtensions::privateTemporaryFolder() + QStringLiteral("/photo.vantmere.Tessery");
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        throw Platform::DocumentError(Platform::DocumentError::Kind::couldNotWrite, path, errno);
    }
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        throw Platform::DocumentError(Platform::DocumentError::Kind::couldNotWrite, path, EPERM);
    }
    return path;
}

std::shared_ptr<const WorkingCopy> WorkingCopy::reserve(const QString& name, const QString& extension) {
    QByteArray pattern =
        QFile::encodeName(folder() + QLatin1Char('/') + name) + "-XXXXXX." + QFile::encodeName(extension);
    const int fd = ::mkostemps(pattern.data(), int(extension.size()) + 1, O_CLOEXEC);
    if (fd < 0) {
        throw Platform::DocumentError(Platform::DocumentError::Kind::couldNotWrite,
                                      QFile::decodeName(pattern), errno);
    }
    ::close(fd);
    return std::shared_ptr<const WorkingCopy>(new WorkingCopy(QFile::decodeName(pattern)));
}

std::shared_ptr<const WorkingCopy> WorkingCopy::makeEmpty(const QString& name, const QString& extension) {
    return reserve(name, extension);
}

std::shared_ptr<const WorkingCopy> WorkingCopy::make(const Platform::FileWrapper& file, const QString& name,
                                                     const QString& extension) {
    std::shared_ptr<const WorkingCopy> copy = reserve(name, extension);
    // On failure the copy goes out of scope and takes the partial file with it.
    file.write(copy->path(), std::nullopt);
    return copy;
}

WorkingCopy::~WorkingCopy() {
    removeWithCompanions(QFile::encodeName(m_path));
}

} // namespace Tessery
