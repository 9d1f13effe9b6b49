#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Platform {

// A failure of the document machinery itself (reading, placing or replacing a file);
// errors of a document's own reading and writing pass through unchanged.
class DocumentError : public Error {
public:
    enum class Kind {
        // The document has never been saved, so it has no file to save to or revert from.
        noFileLocation,
        // Another open document already uses the file.
        fileInUse,
        // The file cannot be read.
        couldNotRead,
        // The temporary file beside the destination cannot be made or written.
        couldNotWrite,
        // The finished file cannot replace the destination.
        couldNotReplace,
        // The destination is a read-only file, which a save does not replace.
        readOnly,
        // Another process (another start of the application) has the file open.
        openElsewhere,
        // The document was opened read-only, as another process has its file open.
        openedReadOnly,
    };

    // `systemError` is errno of the failing call, or 0.
    DocumentError(Kind kind, QString path, int systemError = 0);

    // The file at `path` is there but is no regular file: the reason says what it is (a
    // folder, a named pipe, a device, a socket), and where it is a link, where it leads.
    // Looks at the file without opening it: opening a pipe waits for a writer.
    static DocumentError notARegularFile(Kind kind, QString path);

    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }
    int systemError() const { return m_systemError; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;

    // What `systemError` means for the file at `path`, in words a user knows: a full
    // disk, a read-only disk, a missing folder, a missing permission. `writing` tells
    // whether the file was being written (the folder matters) or read.
    static QString plainReason(int systemError, const QString& path, bool writing);

private:
    Kind m_kind;
    QString m_path;
    int m_systemError;
    QString m_reason; // instead of the one for `m_systemError`
};

} // namespace Platform
