/*
 * Builds the error for an unregistered prefix; its message names the prefix, and it also keeps the
 * kind and prefix for callers to inspect.
 */
#include "tokens/token_naming/TokenError.h"

namespace Quillmark {

TokenError::TokenError(Kind kind, QString prefix)
    : Platform::Error(QStringLiteral("No token is registered with the prefix `%1`").arg(prefix))
    , m_kind(kind)
    , m_prefix(std::move(prefix)) {}

TokenError TokenError::prefixNotRegistered(QString prefix) {
    return TokenError(Kind::prefixNotRegistered, std::move(prefix));
}

} // namespace Quillmark
