/*
 * Holds a document's file either as bytes in memory or as the absolute path of a regular file that
 * forFile has checked, and copies it on request. forFile checks the path with stat and faccessat
 * and keeps its absolute form. regularFileContents returns the held bytes or reads the file at
 * that moment. write copies either source into a freshly truncated target through raw descriptors.
 * Both the read and the write loops retry on EINTR and turn other failures into a DocumentError
 * that names the path that failed.
 */
#include "platform/documents/FileWrapper.h"

#include "platform/documents/DocumentError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Closes its descriptor when it leaves scope, so every throw in write() releases what was opened;
// -1 means nothing is open.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Loops because write() may take fewer bytes than asked: with 10 bytes and 4 written, the next
// call starts at data+4 with 6 left.
void writeAll(int fd, const char* data, qint64 size, const QString& path) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw DocumentError(DocumentError::Kind::couldNotWrite, path, errno);
        }
        data += written;
        size -= written;
    }
}

} // namespace

FileWrapper::FileWrapper(QByteArray contents)
    : m_contents(std::move(contents)) {}

FileWrapper::~FileWrapper() = default;

std::shared_ptr<const FileWrapper> FileWrapper::forFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        throw DocumentError(DocumentError::Kind::couldNotRead, path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw DocumentError::notARegularFile(DocumentError::Kind::couldNotRead, path);
    }
    // As the read will be made: by the effective ids and capabilities, not the real ones.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) != 0) {
        throw DocumentError(DocumentError::Kind::couldNotRead, path, errno);
    }
    auto wrapper = std::make_shared<FileWrapper>();
    wrapper->m_path = QFileInfo(path).absoluteFilePath();
    return wrapper;
}

QByteArray FileWrapper::regularFileContents() const {
    // A wrapper made by forFile holds an empty array, so its file is read here instead.
    if (!m_path) {
        return m_contents;
    }
    QFile file(*m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // QFile gives no errno, so the error always reports EACCES.
        throw DocumentError(DocumentError::Kind::couldNotRead, *m_path, EACCES);
    }
    return file.readAll();
}

void FileWrapper::write(const QString& path, const std::optional<QString>&) const {
    Descriptor target;
    // Truncated on open, so the copy replaces whatever the path held; the 0666 mode of a new file
    // is narrowed by the process umask.
    target.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (target.fd < 0) {
        throw DocumentError(DocumentError::Kind::couldNotWrite, path, errno);
    }
    if (!m_path) {
        writeAll(target.fd, m_contents.constData(), m_contents.size(), path);
        return;
    }
    Descriptor source;
    source.fd = ::open(QFile::encodeName(*m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (source.fd < 0) {
        throw DocumentError(DocumentError::Kind::couldNotRead, *m_path, errno);
    }
    // Streamed in blocks: documents can be large.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(source.fd, buffer.data(), size_t(buffer.size()));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw DocumentError(DocumentError::Kind::couldNotRead, *m_path, errno);
        }
        if (count == 0) {
            break;
        }
        writeAll(target.fd, buffer.constData(), count, path);
    }
}

} // namespace Platform
