#pragma once

#include "tokens/token_naming/Token.h"

#include <QString>

namespace Quillmark {

// A counter token: renders the integer under the context key `counterSource`, zero-padded
// like printf's "%0<digits>d" (the width counts the sign).
class NumberToken : public virtual Token {
public:
    virtual QString counterSource() const = 0;
    virtual void setCounterSource(const QString& source) = 0;
    virtual qint64 digits() const = 0;
    virtual void setDigits(qint64 digits) = 0;

    QString tokenValue(const TokenContext& context) const override;
};

// printf's "%0<digits>d" of the value: zero-padded to at least `digits` characters (sign
// included); a negative `digits` left-justifies with blanks, as printf's "-" flag does.
QString zeroPadded(qint64 value, qint64 digits);

} // namespace Quillmark
