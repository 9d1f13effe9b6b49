/*
 * Turns an errno value into plain words for an alert. systemCause gives a lowercase clause,
 * systemReason turns that clause into a sentence by capitalizing its first letter and adding a
 * full stop, and systemSuggestion says what to do. Related errors share one text, and some texts
 * differ by whether the access was a read or a write. Errors not listed get the system's own
 * strerror text quoted in the cause and a general check of the disk as the suggestion.
 */
#include "platform/core/SystemErrorWords.h"

#include <cerrno>
#include <cstring>

namespace Platform {

QString systemCause(int error, SystemAccess access) {
    // In the cause, only EACCES and EPERM depend on this; every other case reads the same for both
    // kinds of access.
    const bool reading = access == SystemAccess::read;
    switch (error) {
    case EACCES:
    case EPERM:
        return reading ? QStringLiteral("you don’t have permission to read it")
                       : QStringLiteral("you don’t have permission to write there");
    case EROFS:
        return QStringLiteral("its disk is read-only");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("its disk is full");
    case ENOENT:
        return QStringLiteral("it is no longer there");
    case ENOTDIR:
        return QStringLiteral("a part of its path is a file, not a folder");
    case EISDIR:
        return QStringLiteral("it is a folder");
    case EEXIST:
        return QStringLiteral("a file of that name is in the way");
    case EIO:
        return QStringLiteral("its disk reported an error");
    case ENAMETOOLONG:
        return QStringLiteral("its name or path is too long");
    case ELOOP:
        return QStringLiteral("its path goes round in a circle of links");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many files are open");
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return QStringLiteral("the disk it is on can no longer be reached");
    case ETIMEDOUT:
        return QStringLiteral("its disk did not answer in time");
    default:
        // Ours around the system's, which says at least what happened.
        return QStringLiteral("the system said “%1”").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString systemReason(int error, SystemAccess access) {
    QString sentence = systemCause(error, access);
    // Example: "its disk is full" becomes "Its disk is full.".
    if (!sentence.isEmpty()) {
        sentence[0] = sentence[0].toUpper();
    }
    return sentence + u'.';
}

QString systemSuggestion(int error, SystemAccess access) {
    const bool reading = access == SystemAccess::read;
    switch (error) {
    case EACCES:
    case EPERM:
        return reading
                   ? QStringLiteral("Make it readable for you, or ask its owner to, then try again.")
                   : QStringLiteral("Choose a folder you can write to, or make this one writable for you, "
                                    "then try again.");
    case EROFS:
        // On a read-only disk only a write can go elsewhere, so a read gets the same general check
        // as the default case.
        return reading
                   ? QStringLiteral("Check the disk, then try again.")
                   : QStringLiteral("Choose a folder on another disk, or make this disk writable, then try "
                                    "again.");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Free some space on the disk, or choose another disk, then try again.");
    // A file that is no longer there gets the same advice as a disk that can no longer be reached:
    // check that the disk is connected.
    case ENOENT:
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ETIMEDOUT:
        return QStringLiteral("Check that its disk is connected, then try again.");
    case ENOTDIR:
    case EISDIR:
    case EEXIST:
        return QStringLiteral("Move what is in the way elsewhere, or choose another name, then try again.");
    case ENAMETOOLONG:
        return QStringLiteral(
            "Choose a shorter name or a folder nearer the top of the disk, then try again.");
    case ELOOP:
        return QStringLiteral("Put the file or folder the links should lead to in their place, then try "
                              "again.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Quit other programs, then try again.");
    default:
        return QStringLiteral("Check the disk, then try again.");
    }
}

} // namespace Platform
