#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Keelstone {

// A metadata file, folder or archive that could not be read: the file system's or
// the zip library's failure, or markup that is not XML.
class MetadataFileError : public Platform::Error {
public:
    enum class Kind {
        fileSystem,   // listing or reading failed; `code` is the error number
        notXML,       // the content does not parse
        archive,      // the zip library refused the archive or an entry
        missingEntry, // no entry of that name in the archive
        tooLarge,     // an entry larger than any metadata file can be
    };

    MetadataFileError(Kind kind, QString name, QString reason, int code = 0);

    static MetadataFileError fromErrno(const QString& name, int code);

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    int code() const { return m_code; }

    QString description() const override;
    QString failureReason() const override { return m_reason; }

private:
    Kind m_kind;
    QString m_name;
    QString m_reason;
    int m_code;
};

} // namespace Keelstone
