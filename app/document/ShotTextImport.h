#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Tessery {

// A file chosen for a shot import that holds no text.
class ShotTextImportError : public Platform::Error {
public:
    enum class Kind { unreadable, notText };

    ShotTextImportError(Kind kind, QString fileName, QString reason = {});

    Kind kind() const { return m_kind; }
    QString description() const override;
    QString failureReason() const override;

private:
    Kind m_kind;
    QString m_fileName;
    QString m_reason;
};

namespace ShotTextImport {

// The text of a file's bytes, the encoding told from the content: a byte-order mark
// (UTF-8, UTF-16, UTF-32) wins; otherwise UTF-8 when the bytes are valid UTF-8,
// UTF-16 when the NUL bytes fall in the pattern of UTF-16 text without a mark, else
// Latin-1. Bytes that decode to control characters other than the line ends and tab
// (NULs of a binary file, for instance) are no text: throws notText.
QString decode(const QByteArray& bytes, const QString& fileName);

// Reads and decodes the whole file; throws ShotTextImportError.
QString readText(const QString& path);

// The pieces between line ends (U+000A, U+000B, U+000C, U+000D, U+0085, U+2028,
// U+2029, each one ending a piece), empty pieces dropped, nothing trimmed.
QStringList shotNames(const QString& text);

} // namespace ShotTextImport

} // namespace Tessery
