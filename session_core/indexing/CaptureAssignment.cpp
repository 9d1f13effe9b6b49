#include "session_core/indexing/CaptureAssignment.h"

#include "foundation/extensions/RegularExpression.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "session_core/tokens/KeelstoneContent.h"

#include <QByteArray>

namespace Keelstone {

using namespace Platform::Sql;

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("OutputGenerator"));
    return instance;
}

bool isQuantifier(QChar c) {
    return c == u'?' || c == u'*' || c == u'+' || c == u'{';
}

bool isSyntax(QChar c) {
    static const QString syntax = QStringLiteral("\\^$.|?*+()[]{}");
    return syntax.contains(c);
}

bool isAsciiAlphanumeric(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Any "|" outside a quoted run, escaped or not counted as such.
bool hasAlternation(const QString& expression) {
    bool quoted = false;
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < expression.size() && expression.at(i + 1) == u'E') {
                quoted = false;
                ++i;
            }
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < expression.size() && expression.at(i + 1) == u'Q') {
                quoted = true;
            }
            ++i;
            continue;
        }
        if (c == u'|') {
            return true;
        }
    }
    return false;
}

// Drops the last code point: a quantifier after it makes it optional or repeated.
void dropLastCharacter(QString& prefix) {
    if (prefix.isEmpty()) {
        return;
    }
    prefix.chop(1);
    if (!prefix.isEmpty() && prefix.back().isHighSurrogate()) {
        prefix.chop(1);
    }
}

// The first text in byte order after every text that starts with `prefix`: its
// UTF-8 with the last byte raised (bytes 0xFF never occur in UTF-8, so none carry).
QByteArray upperBound(const QString& prefix) {
    QByteArray bytes = prefix.toUtf8();
    bytes.back() = static_cast<char>(static_cast<unsigned char>(bytes.back()) + 1);
    return bytes;
}

} // namespace

CaptureFile fakeCaptureFile(const QString& path) {
    return CaptureFile(std::nullopt, path, 0, 0, ColorTag::none, std::nullopt);
}

QString assignmentExpression(const Shot& shot, const MatchingPattern& capturePattern,
                             const Quillmark::PatternItems& items,
                             const Quillmark::TokenManager& tokenManager,
                             const std::optional<QString>& documentName) {
    const KeelstoneContent sampleContent(shot, fakeCaptureFile(), capturePattern.name, documentName, false);
    const QString samplePath = tokenManager.renderTokens(items, sampleContent);
    logger().notice("Fake file for parent folder: %s", samplePath);
    const KeelstoneContent expressionContent(shot, fakeCaptureFile(samplePath), capturePattern.name,
                                             documentName, true);
    return QLatin1Char('^') + tokenManager.renderTokens(items, expressionContent);
}

QString literalPrefix(const QString& expression) {
    if (!expression.startsWith(QLatin1Char('^')) || hasAlternation(expression)) {
        return {};
    }
    QString prefix;
    qsizetype i = 1;
    const qsizetype size = expression.size();
    while (i < size) {
        const QChar c = expression.at(i);
        if (c == u'\\' && i + 1 < size && expression.at(i + 1) == u'Q') {
            qsizetype end = expression.indexOf(QStringLiteral("\\E"), i + 2);
            if (end < 0) {
                end = size;
            }
            prefix += QStringView(expression).mid(i + 2, end - i - 2);
            i = std::min(end + 2, size);
        } else if (c == u'\\' && i + 1 < size && !isAsciiAlphanumeric(expression.at(i + 1)) &&
                   !expression.at(i + 1).isSurrogate()) {
            prefix += expression.at(i + 1);
            i += 2;
        } else if (c == u'\\' || isSyntax(c)) {
            break;
        } else {
            prefix += c;
            ++i;
        }
        if (i < size && isQuantifier(expression.at(i))) {
            dropLastCharacter(prefix);
            break;
        }
    }
    return prefix;
}

void assignCaptureFiles(Database& db, const Shot& shot, const MatchingPattern& capturePattern,
                        const Quillmark::PatternItems& items, const Quillmark::TokenManager& tokenManager,
                        const std::optional<QString>& documentName, bool onlyUnassigned) {
    const QString expression = assignmentExpression(shot, capturePattern, items, tokenManager, documentName);
    logger().info("Assigning %s files for shot %s ",
                  onlyUnassigned ? QStringLiteral("missing") : QStringLiteral("all"), shot.displayName());
    logger().debug("Assigning shots with regular expression: %s", expression);

    // The range may hold no row, and then REGEXP would never run: compile the
    // expression once through the same function, so a bad one always fails.
    db.cachedStatement(QStringLiteral("SELECT regexp(?, '')")).execute({expression});

    const QString prefix = literalPrefix(expression);
    if (prefix.isEmpty()) {
        db.cachedStatement(onlyUnassigned ? QStringLiteral("UPDATE captureFile SET shotlistId = ? WHERE "
                                                           "shotlistId is NULL AND path REGEXP ?")
                                          : QStringLiteral("UPDATE captureFile SET shotlistId = ? WHERE "
                                                           "path REGEXP ?"))
            .execute({DatabaseValue(shot.id), expression});
        return;
    }
    // The unary plus keeps the planner off the shotlistId index, which would test
    // every unassigned file.
    const QString condition = onlyUnassigned ? QStringLiteral("+shotlistId is NULL AND ") : QString();
    // Only paths that start with the prefix can match: they lie in a range of the
    // path index under its byte order. The bound may be no valid UTF-8, so it is
    // bound as bytes and compared as text.
    db.cachedStatement(QStringLiteral("UPDATE captureFile SET shotlistId = ? WHERE path >= ? AND "
                                      "path < CAST(? AS TEXT) AND %1path REGEXP ?")
                           .arg(condition))
        .execute({DatabaseValue(shot.id), prefix, upperBound(prefix), expression});
}

QString matchingExpression(const Shot& shot, const MatchingPattern& capturePattern,
                           const Quillmark::PatternItems& items, const Quillmark::TokenManager& tokenManager,
                           const std::optional<QString>& documentName) {
    const KeelstoneContent content(shot, std::nullopt, capturePattern.name, documentName, true);
    return QLatin1Char('^') + tokenManager.renderTokens(items, content);
}

bool matches(const QString& path, const Shot& shot, const MatchingPattern& capturePattern,
             const Quillmark::PatternItems& items, const Quillmark::TokenManager& tokenManager,
             const std::optional<QString>& documentName) {
    const QString expression = matchingExpression(shot, capturePattern, items, tokenManager, documentName);
    try {
        return TessExtensions::RegularExpression(expression).hasMatch(path);
    } catch (const TessExtensions::RegularExpressionError&) {
        return false;
    }
}

} // namespace Keelstone
