/*
 * Splits SQL text into tokens in one left-to-right pass, rewriting each token so that spellings
 * with the same meaning end up with equal text. Comments and whitespace are skipped, and quoted
 * pieces are read by quoted. joined and createsTrigger work only on the resulting vector.
 */
#include "app/document/SqlTokens.h"

#include <QStringList>
#include <algorithm>

namespace Tessery {

namespace {

bool isNameStart(QChar c) {
    // Any character at or above 0x80 can start a name, in addition to letters and '_'.
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

bool isNamePart(QChar c) {
    // Digits and '$' can continue a name but cannot start one, so "a1$" is one word while "1a"
    // goes to the number branch.
    return isNameStart(c) || c.isDigit() || c == u'$';
}

// The text between `open` and its `close` from `at`, a doubled `close` standing for itself.
QString quoted(const QString& sql, qsizetype& at, QChar close) {
    QString text;
    // Steps past the opening quote. On return, at is past the closing quote, or at the end of the
    // text when the quote is never closed; the text read so far is returned either way.
    ++at;
    while (at < sql.size()) {
        if (sql[at] == close) {
            // A doubled ']' is not an escape: "[a]]" yields "a" and leaves the second ']' to
            // become a symbol.
            if (at + 1 < sql.size() && sql[at + 1] == close && close != u']') {
                text += close;
                at += 2;
                continue;
            }
            ++at;
            return text;
        }
        text += sql[at++];
    }
    return text;
}

} // namespace

// SQLite folds only ASCII letters.
QString asciiLowered(QString text) {
    // Changes only A to Z in the copy it is given; a non-ASCII letter such as 'É' stays as it is.
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return text;
}

SqlTokens sqlTokens(const QString& sql) {
    SqlTokens tokens;
    qsizetype at = 0;
    const qsizetype size = sql.size();
    while (at < size) {
        const QChar c = sql[at];
        // Past the end, next is a null QChar, which matches none of the two-character tests below.
        const QChar next = at + 1 < size ? sql[at + 1] : QChar();
        if (c.isSpace()) {
            ++at;
        } else if (c == u'-' && next == u'-') {
            // Stops at the newline and leaves it to the whitespace branch; a comment with no
            // newline runs to the end.
            while (at < size && sql[at] != u'\n') {
                ++at;
            }
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), at + 2);
            // A block comment that is never closed swallows the rest of the text.
            at = end < 0 ? size : end + 2;
        } else if ((c == u'x' || c == u'X') && next == u'\'') {
            // Skips the x so that quoted starts on the quote; the hex digits are lowered, so X'AB'
            // and x'ab' give the same text.
            ++at;
            tokens.push_back(
                {SqlToken::Kind::blob, QStringLiteral("x'%1'").arg(asciiLowered(quoted(sql, at, u'\'')))});
        } else if (c == u'\'') {
            // Keeps its case and its quotes, but doubled quotes collapse: 'it''s' becomes 'it's'.
            tokens.push_back({SqlToken::Kind::string, u'\'' + quoted(sql, at, u'\'') + u'\''});
        } else if (c == u'"' || c == u'`') {
            // "Shot", `Shot`, [shot] and shot all get the text "shot"; only kind tells them apart,
            // and operator== ignores kind.
            tokens.push_back({SqlToken::Kind::quotedName, asciiLowered(quoted(sql, at, c))});
        } else if (c == u'[') {
            tokens.push_back({SqlToken::Kind::quotedName, asciiLowered(quoted(sql, at, u']'))});
        } else if (isNameStart(c)) {
            const qsizetype start = at;
            while (at < size && isNamePart(sql[at])) {
                ++at;
            }
            tokens.push_back({SqlToken::Kind::word, asciiLowered(sql.mid(start, at - start))});
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            const qsizetype start = at;
            // Takes letters, digits, dots, underscores and a sign right after e or E, so 1.5e-3
            // and 0x1F stay single tokens, while "1+2" splits at '+'.
            while (at < size &&
                   (sql[at].isLetterOrNumber() || sql[at] == u'.' || sql[at] == u'_' ||
                    ((sql[at] == u'+' || sql[at] == u'-') && (sql[at - 1] == u'e' || sql[at - 1] == u'E')))) {
                ++at;
            }
            tokens.push_back({SqlToken::Kind::number, asciiLowered(sql.mid(start, at - start))});
        } else {
            static const QString twoCharacter[] = {
                QStringLiteral("=="), QStringLiteral("<>"), QStringLiteral("!="),
                QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<<"),
                QStringLiteral(">>"), QStringLiteral("||"), QStringLiteral("->")};
            // Any other character, such as ';' or '(', becomes a one-character symbol unless it
            // starts one of the pairs.
            QString symbol(c);
            for (const QString& pair : twoCharacter) {
                if (sql.mid(at, 2) == pair) {
                    symbol = pair;
                    break;
                }
            }
            // Advances past the matched spelling before it is rewritten, so "==" still uses up
            // both characters.
            at += symbol.size();
            if (symbol == QStringLiteral("==")) {
                symbol = QStringLiteral("=");
            } else if (symbol == QStringLiteral("<>")) {
                symbol = QStringLiteral("!=");
            }
            // "->>" is read as one symbol by extending "->".
            if (symbol == QStringLiteral("->") && at < size && sql[at] == u'>') {
                symbol += u'>';
                ++at;
            }
            tokens.push_back({SqlToken::Kind::symbol, symbol});
        }
    }
    return tokens;
}

QString joined(const SqlTokens& tokens, std::size_t begin, std::size_t end) {
    QStringList texts;
    // end is capped at the token count, so the SIZE_MAX default means every token; a begin past
    // the end gives an empty string.
    for (std::size_t index = begin; index < std::min(end, tokens.size()); ++index) {
        texts << tokens[index].text;
    }
    return texts.join(u' ');
}

bool createsTrigger(const SqlTokens& tokens) {
    std::size_t at = 0;
    // Only a statement that begins CREATE [TEMP|TEMPORARY] TRIGGER matches; a quoted "trigger" has
    // kind quotedName and fails is().
    if (at < tokens.size() && tokens[at].is(u"create")) {
        ++at;
    } else {
        return false;
    }
    if (at < tokens.size() && (tokens[at].is(u"temp") || tokens[at].is(u"temporary"))) {
        ++at;
    }
    return at < tokens.size() && tokens[at].is(u"trigger");
}

} // namespace Tessery
