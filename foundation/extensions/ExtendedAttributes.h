#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TessExtensions {

// A failed extended-attribute system call: POSIX domain, errno as code, strerror as description.
class ExtendedAttributeError : public Platform::Error {
public:
    // Reads nothing itself: pass errno as it was right after the failed call.
    explicit ExtendedAttributeError(int code);

    static QString domain() { return QStringLiteral("NSPOSIXErrorDomain"); }
    int code() const { return m_code; }

private:
    int m_code;
};

// Linux user extended attributes of the file at `path` (symbolic links followed). Every name is
// stored with the "user." prefix added; the names given and listed here are without it.
// Each operation throws ExtendedAttributeError for the first system call that fails.
QByteArray extendedAttribute(const QString& path, const QString& name);
// The value decoded as UTF-8, ill-formed sequences replaced by U+FFFD.
QString extendedAttributeString(const QString& path, const QString& name);
void setExtendedAttribute(const QString& path, const QByteArray& data, const QString& name);
void setExtendedAttribute(const QString& path, const QString& string, const QString& name);
void removeExtendedAttribute(const QString& path, const QString& name);
// Names in the "user." namespace, without the prefix, in the system's order.
QStringList listExtendedAttributes(const QString& path);

} // namespace TessExtensions
