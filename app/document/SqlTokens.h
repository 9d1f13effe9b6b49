#pragma once

#include <QString>
#include <vector>

namespace Tessery {

// The tokens of an SQL statement as SQLite reads them, in a form where spellings that
// mean the same compare equal: keywords and names in lower case (SQLite reads both
// without regard to ASCII case) and without their quotes, whitespace and comments
// gone, the operators that have two spellings in one. String literals keep their case.
struct SqlToken {
    enum class Kind { word, quotedName, string, blob, number, symbol };
    Kind kind;
    QString text;

    bool is(QStringView word) const { return kind == Kind::word && text == word; }
    bool isName() const { return kind == Kind::word || kind == Kind::quotedName; }
    bool operator==(const SqlToken& other) const { return text == other.text; }
};

using SqlTokens = std::vector<SqlToken>;

SqlTokens sqlTokens(const QString& sql);

// The text with its ASCII letters in lower case, as SQLite compares names.
QString asciiLowered(QString text);

// The tokens joined by single spaces: one text per meaning.
QString joined(const SqlTokens& tokens, std::size_t begin = 0, std::size_t end = SIZE_MAX);

// Whether the statement creates a trigger, however it is spelt.
bool createsTrigger(const SqlTokens& tokens);

} // namespace Tessery
