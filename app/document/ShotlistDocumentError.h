#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Tessery {

// The errors of reading and writing a shotlist file. Each says what happened in the
// description and why in the failure reason, in words a user knows.
class ShotlistDocumentError : public Platform::Error {
public:
    enum class Kind {
        // The file is no shotlist: not a database, damaged, or a database of something else.
        notAShotlist,
        // A shotlist whose schema a newer version of the application made: opening it
        // here could lose what that version stores, and saving would write it back.
        newerVersion,
        // A shotlist holding tables or columns this version does not know: saving it
        // here would leave out what they hold.
        unknownParts,
        // A shotlist changed outside the application so that its rows do not fit this
        // version's tables, or whose columns are computed rather than stored.
        changedOutside,
        // A shotlist that lacks some of its tables or columns.
        incomplete,
        // A shotlist whose rows hold values this version cannot read (text where a
        // number belongs, a colour tag out of range): a window would show fewer rows
        // than it holds.
        unreadableValues,
        // Another program holds the file locked while it writes to it.
        lockedByAnotherProgram,
        // A program stopped while writing the file and left its unfinished change in a
        // journal beside it, which only a program that may write the file can undo.
        unfinishedChange,
        // A shotlist in write-ahead-log mode whose log can be read only by making a
        // file beside it, where nothing can be written.
        unreadableWhereItIs,
        // Saving failed after the destination was opened.
        couldNotSave,
        // The disk that holds the working copies is full, or a temporary file the copy
        // needs could not be made: the copy an open works on could not be made.
        workingCopyDisk,
    };

    explicit ShotlistDocumentError(Kind kind, QString reason = {}, QString suggestion = {});

    Kind kind() const { return m_kind; }

    // Why a file SQLite cannot read as a database is no shotlist; SQLite's own words
    // (`sqliteMessage`) go to the log.
    static ShotlistDocumentError unreadable(const QString& file, const QString& sqliteMessage);

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;

private:
    Kind m_kind;
    QString m_reason;
    QString m_suggestion;
};

} // namespace Tessery
