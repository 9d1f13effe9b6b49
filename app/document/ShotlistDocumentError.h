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
        // A shotlist carrying triggers, views or indexes this version does not make
        // (added outside the application): SQLite would run them inside it.
        foreignCode,
        // A shotlist that lacks some of its tables or views.
        incomplete,
        // Saving failed after the destination was opened.
        couldNotSave,
    };

    explicit ShotlistDocumentError(Kind kind, QString reason = {}, QString suggestion = {});

    Kind kind() const { return m_kind; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;

private:
    Kind m_kind;
    QString m_reason;
    QString m_suggestion;
};

} // namespace Tessery
