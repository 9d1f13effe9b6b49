/*
 * Turns a DocumentError's kind, path and errno into the three texts a user sees: a headline naming
 * the file, a reason and a suggestion. notARegularFile looks at a path with stat and lstat instead
 * of opening it, and stores a finished sentence in m_reason, which failureReason prefers to any
 * errno wording. plainReason gives common errno values plain sentences and leaves the rest to
 * systemCause. Messages about another process name the running program.
 */
#include "platform/documents/DocumentError.h"

#include "platform/core/SystemErrorWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace Platform {

namespace {

// The name the user knows the running program by.
QString applicationName() {
    // An unnamed application reads as "another program window" rather than leaving a gap in the
    // sentence.
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("program") : name;
}

} // namespace

DocumentError::DocumentError(Kind kind, QString path, int systemError)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_systemError(systemError) {}

DocumentError DocumentError::notARegularFile(Kind kind, QString path) {
    const QFileInfo file(path);
    const QByteArray encoded = QFile::encodeName(path);
    // stat follows links, so `what` describes the link's target; the lstat below checks the path
    // itself.
    struct stat status {};
    const bool known = ::stat(encoded.constData(), &status) == 0;
    // Only a folder gets an errno (EISDIR); every other kind keeps 0, and its words live in
    // m_reason alone.
    DocumentError error(kind, std::move(path), known && S_ISDIR(status.st_mode) ? EISDIR : 0);
    // Gone or of an unknown kind since it was looked at.
    QString what = QStringLiteral("something else");
    if (known) {
        if (S_ISDIR(status.st_mode)) {
            what = QStringLiteral("a folder");
        } else if (S_ISFIFO(status.st_mode)) {
            what = QStringLiteral("a named pipe (FIFO)");
        } else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
            what = QStringLiteral("a device");
        } else if (S_ISSOCK(status.st_mode)) {
            what = QStringLiteral("a socket");
        }
    }
    struct stat entry {};
    // When the path is a link, the reason names where it leads, e.g. “a.txt” is a link to
    // “/tmp/x”, which is a folder, not a file.
    if (::lstat(encoded.constData(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        error.m_reason = QStringLiteral("“%1” is a link to “%2”, which is %3, not a file.")
                             .arg(file.fileName(), file.symLinkTarget(), what);
    } else {
        error.m_reason = QStringLiteral("“%1” is %2, not a file.").arg(file.fileName(), what);
    }
    return error;
}

// One headline per kind; all four save failures share the same “couldn’t be saved” line, and the
// reason tells them apart.
QString DocumentError::description() const {
    const QString name = QFileInfo(m_path).fileName();
    switch (m_kind) {
    case Kind::noFileLocation:
        return QStringLiteral("The document has not been saved yet.");
    case Kind::fileInUse:
        return QStringLiteral("The document “%1” is already open.").arg(name);
    case Kind::openElsewhere:
        return QStringLiteral("The document “%1” is open in another %2 window.").arg(name, applicationName());
    case Kind::couldNotRead:
        return QStringLiteral("The document “%1” couldn’t be opened.").arg(name);
    case Kind::couldNotWrite:
    case Kind::couldNotReplace:
    case Kind::readOnly:
    case Kind::openedReadOnly:
        return QStringLiteral("The document “%1” couldn’t be saved.").arg(name);
    }
    // Reached only when m_kind holds a value outside the enum.
    return {};
}

// The three fixed-text kinds come first, ahead of m_reason and the errno.
QString DocumentError::failureReason() const {
    if (m_kind == Kind::readOnly) {
        return QStringLiteral("The file “%1” is read-only.").arg(QFileInfo(m_path).fileName());
    }
    if (m_kind == Kind::openElsewhere) {
        return QStringLiteral("Another %1 has it open; two windows saving one file would each replace what "
                              "the other saved.")
            .arg(applicationName());
    }
    if (m_kind == Kind::openedReadOnly) {
        return QStringLiteral("It was opened read-only, because another %1 has it open.")
            .arg(applicationName());
    }
    if (!m_reason.isEmpty()) {
        return m_reason;
    }
    if (m_systemError != 0) {
        // Every kind but couldNotRead counts as writing, so couldNotReplace with EACCES blames the
        // folder, not the file.
        return plainReason(m_systemError, m_path, m_kind != Kind::couldNotRead);
    }
    return {};
}

QString DocumentError::plainReason(int systemError, const QString& path, bool writing) {
    const QFileInfo file(path);
    // dirName is the last component only: for /home/u/Notes/a.txt it is "Notes".
    const QString folder = file.absoluteDir().dirName();
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("There isn’t enough space on the disk.");
    case EROFS:
        return QStringLiteral("The disk is read-only.");
    case EACCES:
    case EPERM:
        return writing
                   ? QStringLiteral("You don’t have permission to save in the folder “%1”.").arg(folder)
                   : QStringLiteral("You don’t have permission to open the file “%1”.").arg(file.fileName());
    case ENOENT:
        // When reading, a missing file inside an existing folder is named as the file; when
        // writing, ENOENT always means the folder.
        if (writing || !file.absoluteDir().exists()) {
            return QStringLiteral("The folder “%1” doesn’t exist.").arg(file.absolutePath());
        }
        return QStringLiteral("The file “%1” doesn’t exist.").arg(file.fileName());
    case ENOTDIR:
        return QStringLiteral("A part of the path “%1” is not a folder.").arg(file.absolutePath());
    case EISDIR:
        return QStringLiteral("“%1” is a folder, not a file.").arg(file.fileName());
    case EFBIG:
        return QStringLiteral("The file is too large for the disk.");
    case EIO:
        return QStringLiteral("The disk reported an error while reading or writing.");
    case ENAMETOOLONG:
        return QStringLiteral("The name “%1” is too long.").arg(file.fileName());
    default:
        // In plain words too: the system's own ("Too many levels of symbolic links") are the log's.
        return (writing ? QStringLiteral("The file “%1” couldn’t be written, as %2.")
                        : QStringLiteral("The file “%1” couldn’t be read, as %2."))
            .arg(file.fileName(),
                 systemCause(systemError, writing ? SystemAccess::write : SystemAccess::read));
    }
}

// Write and replace failures get a suggestion chosen by errno; the other kinds have a fixed one.
QString DocumentError::recoverySuggestion() const {
    switch (m_kind) {
    case Kind::noFileLocation:
        return QStringLiteral("Choose a location with Save As.");
    case Kind::fileInUse:
        return QStringLiteral("Close the other window of this document first.");
    case Kind::readOnly:
        return QStringLiteral("Save it under another name with Save As, or make it writable first.");
    case Kind::openElsewhere:
        return QStringLiteral("Close it there first, or choose another name.");
    case Kind::openedReadOnly:
        return QStringLiteral("Save it under another name with Save As.");
    case Kind::couldNotWrite:
    case Kind::couldNotReplace:
        // A full disk or a spent quota both point the user to free space or to another disk.
        if (m_systemError == ENOSPC || m_systemError == EDQUOT) {
            return QStringLiteral("Free some space, or save the document on another disk.");
        }
        // A read-only disk is treated like a missing permission: another folder is the way out.
        if (m_systemError == EACCES || m_systemError == EPERM || m_systemError == EROFS) {
            return QStringLiteral("Save the document in a folder you can write to.");
        }
        return QStringLiteral(
            "Check the disk, then save again, or save the document elsewhere with Save As.");
    case Kind::couldNotRead:
        // m_reason is set only by notARegularFile, so the path named something other than a file.
        if (!m_reason.isEmpty()) {
            return QStringLiteral("Choose the document’s own file, then open it again.");
        }
        // A read failure without an errno has no suggestion.
        return m_systemError != 0 ? systemSuggestion(m_systemError, SystemAccess::read) : QString();
    }
    return {};
}

} // namespace Platform
