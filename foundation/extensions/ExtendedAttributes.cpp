/*
 * Reads, writes, removes and lists a file's extended attributes in the user namespace through the
 * Linux xattr calls. Callers name attributes without the "user." prefix: systemName adds it, and
 * listing strips it and hides names from other namespaces. Every failing system call throws
 * ExtendedAttributeError carrying errno. Reads and listings size their buffer with a query first
 * and retry when the data grows in between.
 */
#include "foundation/extensions/ExtendedAttributes.h"

#include "foundation/extensions/TextDecoding.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace TessExtensions {

namespace {

const QByteArray userPrefix = QByteArrayLiteral("user.");
// A value that keeps growing between the size query and the read gives up with ERANGE after this.
constexpr int maxAttempts = 8;

QByteArray systemPath(const QString& path) {
    // Converts the path to the platform's file-name encoding for the system calls.
    return QFile::encodeName(path);
}

QByteArray systemName(const QString& name) {
    return userPrefix + name.toUtf8();
}

[[noreturn]] void fail() {
    // Reads errno, so it must be called right after the failing system call, before anything else
    // can change errno.
    throw ExtendedAttributeError(errno);
}

} // namespace

ExtendedAttributeError::ExtendedAttributeError(int code)
    : Platform::Error(QString::fromLocal8Bit(std::strerror(code)))
    , m_code(code) {}

QByteArray extendedAttribute(const QString& path, const QString& name) {
    const QByteArray file = systemPath(path);
    const QByteArray attribute = systemName(name);
    // The value may change between asking for its size and reading it: read with the size we got,
    // keep the length the read returns, and ask again (a few times) when it grew past the buffer.
    for (int attempt = 1;; ++attempt) {
        // With a null buffer and size 0, getxattr returns the value's current length without
        // copying it.
        const ssize_t size = ::getxattr(file.constData(), attribute.constData(), nullptr, 0);
        if (size < 0) {
            fail();
        }
        // A zero-length value gives an empty buffer; the second read then returns 0 and an empty
        // result.
        QByteArray value(static_cast<qsizetype>(size), '\0');
        const ssize_t read =
            ::getxattr(file.constData(), attribute.constData(), value.data(), static_cast<size_t>(size));
        if (read < 0) {
            // ERANGE means the value grew past the size just measured, so the next attempt
            // measures again. After maxAttempts tries, the error is thrown.
            if (errno == ERANGE && attempt < maxAttempts) {
                continue;
            }
            fail();
        }
        // The read may return less than the size if the value shrank in between; truncating keeps
        // only the bytes actually read.
        value.truncate(static_cast<qsizetype>(read));
        return value;
    }
}

QString extendedAttributeString(const QString& path, const QString& name) {
    // Invalid UTF-8 in the value is repaired, not reported as an error.
    return decodingUtf8Repairing(extendedAttribute(path, name));
}

void setExtendedAttribute(const QString& path, const QByteArray& data, const QString& name) {
    // Flags 0 create the attribute or replace an existing value.
    if (::setxattr(systemPath(path).constData(), systemName(name).constData(), data.constData(),
                   static_cast<size_t>(data.size()), 0) < 0) {
        fail();
    }
}

void setExtendedAttribute(const QString& path, const QString& string, const QString& name) {
    setExtendedAttribute(path, string.toUtf8(), name);
}

void removeExtendedAttribute(const QString& path, const QString& name) {
    if (::removexattr(systemPath(path).constData(), systemName(name).constData()) < 0) {
        fail();
    }
}

QStringList listExtendedAttributes(const QString& path) {
    const QByteArray file = systemPath(path);
    QByteArray buffer;
    for (int attempt = 1;; ++attempt) {
        const ssize_t size = ::listxattr(file.constData(), nullptr, 0);
        if (size < 0) {
            fail();
        }
        // A file with no attributes returns an empty list without a second call.
        if (size == 0) {
            return {};
        }
        buffer = QByteArray(static_cast<qsizetype>(size), '\0');
        const ssize_t read = ::listxattr(file.constData(), buffer.data(), static_cast<size_t>(size));
        if (read < 0) {
            if (errno == ERANGE && attempt < maxAttempts) {
                continue;
            }
            fail();
        }
        buffer.truncate(static_cast<qsizetype>(read));
        break;
    }
    QStringList names;
    // The buffer holds NUL-terminated names, so splitting leaves an empty trailing piece, which is
    // skipped with any name outside the user namespace.
    for (const QByteArray& piece : buffer.split('\0')) {
        if (piece.isEmpty() || !piece.startsWith(userPrefix)) {
            continue;
        }
        // Names whose remainder does not decode as UTF-8, or is empty after the prefix, are left
        // out of the list.
        const auto name = decodingUtf8(piece.mid(userPrefix.size()));
        if (name && !name->isEmpty()) {
            names.append(*name);
        }
    }
    return names;
}

} // namespace TessExtensions
