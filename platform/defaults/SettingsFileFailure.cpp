/*
 * Works out after the fact why the settings file could not be written, as an errno plus whether
 * the file or its folder is to blame. find checks in turn for a folder at the path, a part of the
 * path that is not a folder, and an existing file that won't open for writing. Failing those, it
 * probes the nearest existing folder with a temporary file that is written and synced. reason,
 * suggestion and logText turn the errno and the folder flag into sentences for the user and a line
 * for the log.
 */
#include "platform/defaults/SettingsFileFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The errno of making a file in `folder` and writing a byte to disk: a full disk still
// takes an empty file, and a byte needs a block.
int folderWriteError(const QString& folder) {
    // mkstemp replaces the six X's inside the buffer itself, so the unlink below uses the name
    // that was actually made.
    QByteArray pattern = QFile::encodeName(folder) + "/.settings-probe-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    if (::write(fd, "x", 1) != 1 || ::fsync(fd) != 0) {
        // A short write need not set errno; falling back to EIO keeps such a failure from reading
        // as 0, which means nothing failed.
        error = errno != 0 ? errno : EIO;
    }
    ::close(fd);
    ::unlink(pattern.constData());
    return error;
}

} // namespace

SettingsFileFailure::SettingsFileFailure(QString fileName, int systemError, bool inFolder)
    : m_fileName(std::move(fileName))
    , m_systemError(systemError)
    , m_inFolder(inFolder) {}

SettingsFileFailure SettingsFileFailure::find(const QString& fileName) {
    const QFileInfo file(fileName);
    if (file.isDir()) {
        return {fileName, EISDIR, false};
    }
    // The nearest folder there is: the writer makes the missing ones beneath it.
    QString folder = file.absolutePath();
    // Walks up until a folder exists. For "/home/u/conf/Tessery.conf" where "conf" is a plain
    // file, "/home/u/conf" exists but is no folder, giving ENOTDIR; where "conf" is simply
    // missing, "/home/u" is the folder probed.
    while (!QFileInfo(folder).isDir()) {
        if (QFileInfo::exists(folder)) {
            return {fileName, ENOTDIR, true};
        }
        const QString parent = QFileInfo(folder).absolutePath();
        // At the root, absolutePath gives the same path back, which ends the walk.
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    if (file.exists()) {
        // The file is opened without O_CREAT or O_TRUNC, so its contents stay as they are. A
        // failure here, such as EACCES on a read-only file, blames the file itself.
        const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return {fileName, errno, false};
        }
        ::close(fd);
    }
    // The file opened or doesn't exist, so the folder is tried. An error of 0 means the probe
    // succeeded, which logText reports as nothing found wrong.
    return {fileName, folderWriteError(folder), true};
}

QString SettingsFileFailure::reason() const {
    const QFileInfo file(m_fileName);
    switch (m_systemError) {
    case EISDIR:
        return QStringLiteral("A folder stands where the settings file “%1” belongs.").arg(m_fileName);
    case ENOTDIR:
        return QStringLiteral("A part of the path of the settings file “%1” is a file, not a folder.")
            .arg(m_fileName);
    case EACCES:
    case EPERM:
        // Permission errors split on m_inFolder: a folder failure names the folder, and the file's
        // name separately.
        return m_inFolder
                   ? QStringLiteral("You don’t have permission to write in the folder “%1”, which holds "
                                    "the settings file “%2”.")
                         .arg(file.absolutePath(), file.fileName())
                   : QStringLiteral("The settings file “%1” is read-only.").arg(m_fileName);
    case EROFS:
        return QStringLiteral("The settings file “%1” is on a disk that is read-only.").arg(m_fileName);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("The disk that holds the settings file “%1” is full.").arg(m_fileName);
    case EIO:
        return QStringLiteral("The disk that holds the settings file “%1” reported an error.")
            .arg(m_fileName);
    // Reached by 0 and by any errno not listed above.
    default:
        return QStringLiteral("The settings file “%1” couldn’t be written.").arg(m_fileName);
    }
}

QString SettingsFileFailure::suggestion() const {
    const QString then = QStringLiteral(
        "Your settings are written with your next change, or as Tessery quits; until then, they last "
        "only until it quits.");
    switch (m_systemError) {
    case EISDIR:
        return QStringLiteral("Move that folder elsewhere. %1").arg(then);
    case ENOTDIR:
        return QStringLiteral("Move that file elsewhere. %1").arg(then);
    case EACCES:
    case EPERM:
        return (m_inFolder ? QStringLiteral("Make the folder writable for you. %1")
                           : QStringLiteral("Make the file writable for you. %1"))
            .arg(then);
    case EROFS:
        return QStringLiteral("Make that disk writable, or ask whoever looks after this computer to. %1")
            .arg(then);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Free some space on that disk. %1").arg(then);
    // EIO and 0 land here too.
    default:
        return QStringLiteral("Check the file, its folder and its disk. %1").arg(then);
    }
}

QString SettingsFileFailure::logText() const {
    QString cause;
    switch (m_systemError) {
    case 0:
        return QStringLiteral("it could not be written, and nothing was wrong when looked at again");
    case EISDIR:
        cause = QStringLiteral("a folder is at its path");
        break;
    case ENOTDIR:
        cause = QStringLiteral("a part of its path is not a folder");
        break;
    case EACCES:
    case EPERM:
        cause = m_inFolder ? QStringLiteral("its folder is not writable") : QStringLiteral("it is read-only");
        break;
    case EROFS:
        cause = QStringLiteral("its disk is read-only");
        break;
    case ENOSPC:
    case EDQUOT:
        cause = QStringLiteral("its disk is full");
        break;
    default:
        cause = m_inFolder ? QStringLiteral("its folder could not be written")
                           : QStringLiteral("it could not be opened for writing");
        break;
    }
    // Every cause except 0 is followed by the system's own text for the errno, in parentheses.
    return QStringLiteral("%1 (%2)").arg(cause, QString::fromLocal8Bit(std::strerror(m_systemError)));
}

} // namespace Platform
