#include "platform/sql/ErrorWords.h"

#include "platform/core/Error.h"
#include "platform/sql/DatabaseError.h"

#include <QStringList>
#include <sqlite3.h>

namespace Platform {

namespace {

QString capitalised(QString text) {
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

// SQLite's words for what it could not do, as a person reads them; a trigger's own
// words as it wrote them.
QString plainWords(const Sql::DatabaseError& error) {
    // Its own sentence, not SQLite's "full", which would blame the disk.
    if (error.isStorageFailure() || !error.exhaustedTable().isEmpty()) {
        return error.description();
    }
    switch (error.resultCode()) {
    case SQLITE_READONLY:
        return QStringLiteral("The document’s file can’t be written, as it or its folder is read-only.");
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("The document’s file is damaged, or it isn’t a shotlist.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Another program is using the document’s file.");
    case SQLITE_CANTOPEN:
        // The failure reason names the file and says why, where the file is known.
        return error.failureReason().isEmpty() ? QStringLiteral("The document’s file can’t be opened.")
                                               : QString();
    case SQLITE_NOMEM:
        return QStringLiteral("There isn’t enough memory.");
    case SQLITE_CONSTRAINT:
        if (error.extendedResultCode() == SQLITE_CONSTRAINT_TRIGGER && !error.message().isEmpty()) {
            return error.message();
        }
        break;
    default:
        break;
    }
    const QString message = error.message().isEmpty()
                                ? QString::fromUtf8(sqlite3_errstr(error.extendedResultCode()))
                                : error.message();
    return capitalised(message);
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
    QStringList reason{database != nullptr ? asSentence(plainWords(*database))
                                           : asSentence(error.description()),
                       asSentence(error.failureReason())};
    reason.removeAll(QString());
    return {reason.join(u' '), asSentence(error.recoverySuggestion())};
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
