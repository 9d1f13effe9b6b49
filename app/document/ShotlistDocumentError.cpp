/*
 * Gives each error kind its words for the user. description() maps the kind to a fixed sentence,
 * failureReason() returns the reason given at construction, and recoverySuggestion() prefers a
 * suggestion given at construction over the kind's own default. unreadable() logs SQLite's message
 * and builds a notAShotlist error whose reason is fixed text, so SQLite's own words reach only the
 * log.
 */
#include "app/document/ShotlistDocumentError.h"

#include "platform/log/Logger.h"

namespace Tessery {

ShotlistDocumentError::ShotlistDocumentError(Kind kind, QString reason, QString suggestion)
    : m_kind(kind)
    , m_reason(std::move(reason))
    , m_suggestion(std::move(suggestion)) {}

ShotlistDocumentError ShotlistDocumentError::unreadable(const QString& file, const QString& sqliteMessage) {
    // Made on the first call and shared by every later one.
    static const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("ShotlistDocument"));
    logger.error("%s is no database SQLite can read: %s", file, sqliteMessage);
    // No suggestion is passed, so recoverySuggestion falls back to the notAShotlist default.
    return ShotlistDocumentError(
        Kind::notAShotlist,
        QStringLiteral("It isn’t a database Tessery can read: it may be another kind of file, or a damaged "
                       "one."));
}

QString ShotlistDocumentError::description() const {
    switch (m_kind) {
    case Kind::notAShotlist:
        return QStringLiteral("The file is not a shotlist document.");
    case Kind::newerVersion:
        return QStringLiteral("The shotlist was made by a newer version of Tessery.");
    case Kind::unknownParts:
        return QStringLiteral("The shotlist holds data this version of Tessery doesn’t know.");
    case Kind::changedOutside:
        return QStringLiteral("The shotlist was changed outside Tessery.");
    case Kind::incomplete:
        return QStringLiteral("The shotlist is damaged.");
    case Kind::unreadableValues:
        return QStringLiteral("The shotlist holds values this version of Tessery can’t read.");
    case Kind::lockedByAnotherProgram:
        return QStringLiteral("Another program is writing to the shotlist.");
    case Kind::unfinishedChange:
        return QStringLiteral("The shotlist holds a change that was never finished.");
    case Kind::unreadableWhereItIs:
        return QStringLiteral("The shotlist can’t be read where it is.");
    case Kind::couldNotSave:
        return QStringLiteral("The document couldn’t be saved.");
    case Kind::workingCopyDisk:
        return QStringLiteral("Tessery couldn’t make the copy of the shotlist it works on.");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; such an
    // error has an empty description.
    return {};
}

QString ShotlistDocumentError::failureReason() const {
    return m_reason;
}

QString ShotlistDocumentError::recoverySuggestion() const {
    // For every kind, a suggestion given at construction wins over the kind's default.
    if (!m_suggestion.isEmpty()) {
        return m_suggestion;
    }
    switch (m_kind) {
    case Kind::newerVersion:
        return QStringLiteral("Open it with that version, or update Tessery.");
    case Kind::unknownParts:
        return QStringLiteral("Open it with the program or the version of Tessery that added them, or "
                              "update Tessery.");
    case Kind::changedOutside:
        return QStringLiteral("Open a copy that Tessery saved.");
    case Kind::unreadableValues:
        return QStringLiteral("Tessery left the file as it is. Open it with the program or the version of "
                              "Tessery that wrote those values, or open a copy that Tessery saved.");
    case Kind::lockedByAnotherProgram:
        return QStringLiteral("Try again once that program has finished, or quit it.");
    case Kind::unfinishedChange:
        return QStringLiteral("Open the file once in the program that was writing it (or in the sqlite3 "
                              "shell), so that it can undo the unfinished change, then open it here again.");
    case Kind::notAShotlist:
        return QStringLiteral("Choose a shotlist that Tessery saved, or a copy of this one saved before it "
                              "was damaged.");
    // These kinds have no default suggestion, so an empty string means none unless one was given
    // at construction.
    case Kind::incomplete:
    case Kind::unreadableWhereItIs:
    case Kind::couldNotSave:
    case Kind::workingCopyDisk:
        return {};
    }
    return {};
}

} // namespace Tessery
