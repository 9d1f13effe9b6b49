#include "session_core/tokens/RegexCounter.h"

#include "platform/log/Logger.h"
#include "session_core/tokens/SessionRendering.h"
#include "tokens/token_naming/NumberToken.h"
#include "tokens/token_naming/TokenContext.h"

#include <algorithm>

namespace Keelstone::Tokens {

namespace {

const Platform::Logger& tokensLog() {
    static const Platform::Logger logger(QStringLiteral("photo.vantmere.Keelstone"),
                                         QStringLiteral("Tokens"));
    return logger;
}

// A pattern may ask for any count; no frame counter is this long, and an unbounded run of
// zeros would let one pattern exhaust memory.
constexpr qint64 maximumPlainDigits = 1024;

bool isAsciiLetter(QChar character) {
    return (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z');
}

bool isAsciiDigit(QChar character) {
    return character >= u'0' && character <= u'9';
}

} // namespace

bool isValidGroupName(const QString& name) {
    if (name.isEmpty() || !isAsciiLetter(name.front())) {
        return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [](QChar character) { return isAsciiLetter(character) || isAsciiDigit(character); });
}

RegexCounter RegexCounter::decode(Quillmark::ShadowTokenDecoder& decoder) {
    Quillmark::ShadowTokenDecoder::KeyedView view = decoder.container();
    RegexCounter token;
    token.m_digits = view.decode<qint64>(u"digits");
    if (token.m_digits < 0) {
        throw Quillmark::ParameterReadingError::dataCorrupted(
            view.codingPath(), QStringLiteral("A counter cannot have a negative number of digits: ") +
                                   QString::number(token.m_digits));
    }
    try {
        token.m_groupName = view.decode<std::optional<QString>>(u"groupName");
    } catch (const Quillmark::ParameterReadingError&) {
        tokensLog().debug("Failed to decode groupName, defaulting to nil");
        token.m_groupName.reset();
    }
    if (token.m_groupName && !isValidGroupName(*token.m_groupName)) {
        throw Quillmark::ParameterReadingError::dataCorrupted(
            view.codingPath(),
            QStringLiteral("A group name is a letter followed by letters and digits, not ") +
                *token.m_groupName);
    }
    return token;
}

QString RegexCounter::tokenValue(const Quillmark::TokenContext& context) const {
    // A token made in code may still hold a negative count; it counts as none.
    const qint64 digits = std::max<qint64>(m_digits, 0);
    if (!rendersRegularExpression(context)) {
        if (const std::optional<qint64> counter = context.value<qint64>(QStringLiteral("counter"))) {
            return Quillmark::zeroPadded(*counter, digits);
        }
        return QString(qsizetype(std::min(digits, maximumPlainDigits)), u'0');
    }
    const QString digitRun = QStringLiteral("\\d{") + QString::number(digits) + QStringLiteral(",}");
    // Only a reading-checked name reaches a pattern; one set in code that the engine would
    // refuse leaves the digits ungrouped rather than break the whole expression.
    if (!m_groupName || !isValidGroupName(*m_groupName)) {
        return digitRun;
    }
    return QStringLiteral("(?<") + *m_groupName + u'>' + digitRun + u')';
}

QString RegexCounter::displayString() const {
    return QString::number(m_digits) + QStringLiteral(" Digit Counter");
}

std::vector<Quillmark::MenuToken> RegexCounter::menuItems() const {
    std::vector<Quillmark::MenuToken> items;
    for (qint64 n = 1; n <= 6; ++n) {
        items.emplace_back(id(), QString::number(n) + QStringLiteral(" Digits"), QVariant::fromValue(n));
    }
    return items;
}

} // namespace Keelstone::Tokens
