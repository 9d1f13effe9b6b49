#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Tessery {

// The errors of reading and writing a shotlist file.
class ShotlistDocumentError : public Platform::Error {
public:
    enum class Kind {
        // The file is no shotlist: not a database, damaged, or a database of something else.
        notAShotlist,
        // Saving failed after the destination was opened (the platform's SQLite error).
        sqlite,
    };

    explicit ShotlistDocumentError(Kind kind, QString reason = {});

    Kind kind() const { return m_kind; }
    static QString domain() { return QStringLiteral("NSCocoaErrorDomain"); }
    // 134180 for a failed save, as the platform numbers its SQLite errors.
    int code() const;

    QString description() const override;
    QString failureReason() const override;

private:
    Kind m_kind;
    QString m_reason;
};

} // namespace Tessery
