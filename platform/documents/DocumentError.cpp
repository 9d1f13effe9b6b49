#include "platform/documents/DocumentError.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace Platform {

DocumentError::DocumentError(Kind kind, QString path, int systemError)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_systemError(systemError) {}

QString DocumentError::description() const {
    const QString name = QFileInfo(m_path).fileName();
    switch (m_kind) {
    case Kind::noFileLocation:
        return QStringLiteral("The document has not been saved yet.");
    case Kind::fileInUse:
        return QStringLiteral("The document “%1” is already open.").arg(name);
    case Kind::couldNotRead:
        return QStringLiteral("The document “%1” couldn’t be opened.").arg(name);
    case Kind::couldNotWrite:
    case Kind::couldNotReplace:
        return QStringLiteral("The document “%1” couldn’t be saved.").arg(name);
    }
    return {};
}

QString DocumentError::failureReason() const {
    if (m_systemError != 0) {
        return QString::fromLocal8Bit(std::strerror(m_systemError));
    }
    return {};
}

QString DocumentError::recoverySuggestion() const {
    switch (m_kind) {
    case Kind::noFileLocation:
        return QStringLiteral("Choose a location with Save As.");
    case Kind::fileInUse:
        return QStringLiteral("Close the other window of this document first.");
    case Kind::couldNotWrite:
    case Kind::couldNotReplace:
        if (m_systemError == EACCES || m_systemError == EPERM || m_systemError == EROFS) {
            return QStringLiteral("Save the document in a folder you can write to.");
        }
        return {};
    case Kind::couldNotRead:
        return {};
    }
    return {};
}

} // namespace Platform
