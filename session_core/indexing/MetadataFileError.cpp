/*
 * Builds and describes the errors of reading metadata files: the constructor stores the kind,
 * name, reason and code, fromErrno fills a file-system error from an error number, and description
 * picks its sentence by kind.
 */
#include "session_core/indexing/MetadataFileError.h"

#include <cstring>

namespace Keelstone {

MetadataFileError::MetadataFileError(Kind kind, QString name, QString reason, int code)
    : m_kind(kind)
    , m_name(std::move(name))
    , m_reason(std::move(reason))
    , m_code(code) {}

// The reason is the C library's text for `code`, decoded from the local 8-bit encoding, while the
// number itself stays available through code().
MetadataFileError MetadataFileError::fromErrno(const QString& name, int code) {
    return MetadataFileError(Kind::fileSystem, name, QString::fromLocal8Bit(std::strerror(code)), code);
}

QString MetadataFileError::description() const {
    switch (m_kind) {
    case Kind::fileSystem:
        return QStringLiteral("The file “%1” couldn’t be read: %2").arg(m_name, m_reason);
    case Kind::notXML:
        return QStringLiteral("The file “%1” couldn’t be parsed as XML: %2").arg(m_name, m_reason);
    case Kind::archive:
        return QStringLiteral("The archive “%1” couldn’t be read: %2").arg(m_name, m_reason);
    case Kind::missingEntry:
        return QStringLiteral("The archive has no entry “%1”.").arg(m_name);
    case Kind::tooLarge:
        return QStringLiteral("The entry “%1” is too large for a metadata file: %2").arg(m_name, m_reason);
    }
    return {};
}

} // namespace Keelstone
