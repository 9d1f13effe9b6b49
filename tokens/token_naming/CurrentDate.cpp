/*
 * Renders the present moment from the system clock using the token's pattern. The pool list is
 * built only once.
 */
#include "tokens/token_naming/CurrentDate.h"

#include <QDateTime>

namespace Quillmark::Tokens {

QString CurrentDate::tokenValue(const TokenContext&) const {
    return formatted(double(QDateTime::currentMSecsSinceEpoch()));
}

std::vector<CurrentDate> CurrentDate::poolRepresentations() {
    // Built on the first call and copied out on every later call.
    static const std::vector<CurrentDate> tokens = datePoolRepresentations<CurrentDate>();
    return tokens;
}

} // namespace Quillmark::Tokens
