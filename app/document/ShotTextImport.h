#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Tessery {

// A file chosen for a shot import that cannot be taken as a shot list.
class ShotTextImportError : public Platform::Error {
public:
    enum class Kind {
        // Not a regular file, or the file system refused it.
        unreadable,
        // Binary content, or text holding control characters.
        notText,
        // Beyond maximumFileSize.
        tooLarge,
        // A name longer than a folder name can be.
        nameTooLong,
        // A name holding an invisible character that changes how it reads (a
        // bidirectional control, a zero-width space).
        invisibleCharacter,
        // The document closed while the file was still being read.
        abandoned,
    };

    ShotTextImportError(Kind kind, QString fileName, QString reason = {}, QString suggestion = {});

    Kind kind() const { return m_kind; }
    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override { return m_suggestion; }

private:
    Kind m_kind;
    QString m_fileName;
    QString m_reason;
    QString m_suggestion;
};

namespace ShotTextImport {

// A shot list is a few thousand names at most; anything larger is refused unread.
inline constexpr qint64 maximumFileSize = 8 * 1024 * 1024;
// Each shot gets a folder of its name: a folder name holds at most 255 bytes.
inline constexpr qsizetype maximumNameBytes = 255;

// The text of a file's bytes, the encoding told from the content: a byte-order mark
// (UTF-8, UTF-16, UTF-32) wins; otherwise UTF-8 when the bytes are valid UTF-8,
// UTF-16 when the NUL bytes fall in the pattern of UTF-16 text without a mark, else
// Windows-1252. Bytes that decode to control characters other than the line ends and
// tab (NULs of a binary file, C1 controls, for instance) are no text: throws notText,
// naming the line and the character. UTF-8 text with a stray byte (at least as many
// well-formed multi-byte sequences as ill-formed ones) is not taken for Windows-1252,
// which would garble every accented name: throws notText, naming the line.
QString decode(const QByteArray& bytes, const QString& fileName);

// Reads and decodes the whole file; throws ShotTextImportError. Only a regular file
// of at most maximumFileSize is read: a pipe or a device would block or never end.
// The read runs on a thread of its own; when the calling task's stop token is
// requested first (its document closed), the caller gets `abandoned` at once and
// only that thread stays behind in a read the kernel does not return from.
QString readText(const QString& path);

// The names of the lines: the pieces between line ends (U+000A, U+000B, U+000C,
// U+000D, U+0085, U+2028, U+2029), each exactly as written, blanks and tabs included;
// empty pieces (an empty line, the gap inside CR LF) are skipped, a line of blanks is a
// name. Throws nameTooLong, naming the line (CR LF ending one line), for a name beyond
// maximumNameBytes in UTF-8, and invisibleCharacter for a name holding a bidirectional
// embedding, override or isolate (U+202A to U+202E, U+2066 to U+2069), a zero-width
// space (U+200B) or a zero-width no-break space (U+FEFF). The zero-width joiner and
// non-joiner stay: scripts such as Persian need them.
QStringList shotNames(const QString& text);

} // namespace ShotTextImport

} // namespace Tessery
