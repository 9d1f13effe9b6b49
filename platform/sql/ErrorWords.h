#pragma once

#include <QString>
#include <exception>

namespace Platform {

class Error;

// What went wrong as an alert tells it, after the alert's own sentence of what did not
// happen: why, in plain words, then what to do. Each is whole sentences that end with a
// full stop; neither carries a statement or a result code of the database (those are
// for the log, through the error's description).
struct ErrorWords {
    QString reason;
    QString suggestion;
};

ErrorWords wordsOf(const Platform::Error& error);
// Any error: a std::exception's own text as its reason.
ErrorWords wordsOf(const std::exception_ptr& error);

// `text` as a sentence: it starts with a capital and ends with a full stop (or another
// mark that ends one), and a reason that ends with a database statement loses it. Empty
// stays empty.
QString asSentence(QString text);
// Each paragraph of `text` as a sentence.
QString asSentences(const QString& text);

} // namespace Platform
