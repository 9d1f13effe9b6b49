#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Quillmark {

// The library's decoding error: a pattern names a prefix that no registered token type has.
class TokenError : public Platform::Error {
public:
    enum class Kind { prefixNotRegistered };

    static TokenError prefixNotRegistered(QString prefix);

    Kind kind() const { return m_kind; }
    const QString& prefix() const { return m_prefix; }

private:
    TokenError(Kind kind, QString prefix);

    Kind m_kind;
    QString m_prefix;
};

} // namespace Quillmark
