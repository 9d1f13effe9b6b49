#include "tokens/token_naming/NumberToken.h"

#include "tokens/token_naming/TokenContext.h"

#include <algorithm>

namespace Quillmark {

namespace {

// A pattern may ask for any width; beyond this no counter is meaningful, and an unbounded
// width would let one pattern exhaust memory.
constexpr qint64 maximumWidth = 1024;

} // namespace

QString zeroPadded(qint64 value, qint64 digits) {
    QString number = QString::number(value);
    const bool leftJustified = digits < 0;
    const qint64 width =
        leftJustified ? (digits < -maximumWidth ? maximumWidth : -digits) : std::min(digits, maximumWidth);
    if (number.size() >= width) {
        return number;
    }
    const qsizetype padding = qsizetype(width) - number.size();
    if (leftJustified) {
        return number + QString(padding, u' ');
    }
    const qsizetype signLength = value < 0 ? 1 : 0;
    number.insert(signLength, QString(padding, u'0'));
    return number;
}

QString NumberToken::tokenValue(const TokenContext& context) const {
    return zeroPadded(context.value<qint64>(counterSource()).value_or(0), digits());
}

} // namespace Quillmark
