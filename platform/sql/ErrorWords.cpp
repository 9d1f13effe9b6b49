#include "platform/sql/ErrorWords.h"

#include "platform/core/Error.h"
#include "platform/sql/DatabaseError.h"

#include <QStringList>
#include <sqlite3.h>

namespace Platform {

namespace {

// What to do when trying again may not be enough.
QString reopen() {
    return QStringLiteral("Try again; if it fails again, close the document and open it again.");
}

QString capitalised(QString text) {
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

// Words of a step SQLite refused for what it found wrong in a value; what to do follows.
ErrorWords refusedValueWords(int extendedResultCode) {
    switch (extendedResultCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
        return {
            QStringLiteral("Another item of the document already has the same value, and no two may share "
                           "it."),
            QStringLiteral("Change the value so that it is unique, then try again.")};
    case SQLITE_CONSTRAINT_NOTNULL:
        return {QStringLiteral("A value the document requires is missing."),
                QStringLiteral("Fill it in, then try again.")};
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return {
            QStringLiteral("An item refers to another that the document doesn’t hold (it may have just been "
                           "deleted)."),
            reopen()};
    case SQLITE_CONSTRAINT_CHECK:
    case SQLITE_CONSTRAINT_DATATYPE:
    case SQLITE_MISMATCH:
        return {QStringLiteral("A value isn’t one the document can take."),
                QStringLiteral("Change the value, then try again.")};
    default:
        return {QStringLiteral("The document refused the change."), reopen()};
    }
}

// Why SQLite could not do what it was asked, as a person reads it, with what to do when
// the error does not say; a trigger's own words as it wrote them. SQLite's own words stay
// in the error's description, for the log.
ErrorWords plainWords(const Sql::DatabaseError& error) {
    // Its own sentence, not SQLite's "full", which would blame the disk.
    if (error.isStorageFailure() || !error.exhaustedTable().isEmpty()) {
        return {error.description(), {}};
    }
    switch (error.resultCode()) {
    // What to do holds wherever the file is: the user's, or the copy the document works on
    // (a caller that knows which gives its own words, which win).
    case SQLITE_READONLY:
        return {QStringLiteral("The document’s file can’t be written, as it or its folder is read-only."),
                QStringLiteral("Check that its disk isn’t read-only and that you may write the file and its "
                               "folder, then try again.")};
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        // Saved over the document's file, a damaged copy would take the last good one with it.
        return {QStringLiteral("The document’s file is damaged, or it isn’t a shotlist."),
                QStringLiteral("Keep your changes with File › Save As… under a new name, then close the "
                               "document and open it again; if it fails again, open a copy saved before.")};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {QStringLiteral("Another program is using the document’s file."),
                QStringLiteral("Close the other program that has it open, then try again.")};
    case SQLITE_CANTOPEN:
        // The failure reason names the file and says why, where the file is known.
        return {error.failureReason().isEmpty() ? QStringLiteral("The document’s file can’t be opened.")
                                                : QString(),
                {}};
    case SQLITE_NOMEM:
        return {QStringLiteral("There isn’t enough memory."),
                QStringLiteral("Close other documents or programs, then try again.")};
    case SQLITE_CONSTRAINT:
        if (error.extendedResultCode() == SQLITE_CONSTRAINT_TRIGGER && !error.message().isEmpty()) {
            return {error.message(), {}};
        }
        return refusedValueWords(error.extendedResultCode());
    case SQLITE_MISMATCH:
        return refusedValueWords(error.extendedResultCode());
    case SQLITE_TOOBIG:
        return {QStringLiteral("A value is too large for the document to hold."),
                QStringLiteral("Shorten it, then try again.")};
    case SQLITE_ERROR:
        // A table or column missing, or one unlike the statement's.
        return {
            QStringLiteral(
                "The document’s file isn’t laid out as expected: another program may have changed it."),
            QStringLiteral(
                "Close the document and open it again, which checks its file; if it fails again, open a copy "
                "saved before.")};
    case SQLITE_SCHEMA:
        return {QStringLiteral("Another program changed the document’s file while it was in use."),
                QStringLiteral("Quit the other program, then close the document and open it again.")};
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
        return {QStringLiteral("It was stopped before it was finished."), QStringLiteral("Try again.")};
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return {QStringLiteral("The system refused access to the document’s file."),
                QStringLiteral("Make the file readable and writable for you, then try again.")};
    default:
        // A statement or its values unlike what SQLite takes: the program's own fault.
        return {
            QStringLiteral("Something went wrong inside the program as it worked with the document’s file."),
            reopen()};
    }
}

bool endsSentence(const QString& text) {
    // A closing quote or bracket after the mark still ends it.
    qsizetype at = text.size() - 1;
    while (at >= 0 && QStringLiteral("”’\")]").contains(text[at])) {
        --at;
    }
    return at >= 0 && QStringLiteral(".!?…").contains(text[at]);
}

} // namespace

QString asSentence(QString text) {
    // What a database's description appends; the log keeps it.
    const qsizetype statement = text.indexOf(QStringLiteral(" - while executing `"));
    if (statement >= 0) {
        text.truncate(statement);
    }
    text = capitalised(text.trimmed());
    if (!text.isEmpty() && !endsSentence(text)) {
        text += u'.';
    }
    return text;
}

QString asSentences(const QString& text) {
    QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    for (QString& paragraph : paragraphs) {
        paragraph = asSentence(paragraph);
    }
    paragraphs.removeAll(QString());
    return paragraphs.join(QStringLiteral("\n\n"));
}

ErrorWords wordsOf(const Platform::Error& error) {
    const auto* database = dynamic_cast<const Sql::DatabaseError*>(&error);
    const ErrorWords plain =
        database != nullptr ? plainWords(*database) : ErrorWords{error.description(), {}};
    QStringList reason{asSentence(plain.reason), asSentence(error.failureReason())};
    reason.removeAll(QString());
    const QString suggestion = error.recoverySuggestion();
    return {reason.join(u' '), asSentence(suggestion.isEmpty() ? plain.suggestion : suggestion)};
}

ErrorWords wordsOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Platform::Error& failure) {
        return wordsOf(failure);
    } catch (...) {
        return {asSentence(Platform::describe(error)), {}};
    }
}

} // namespace Platform
