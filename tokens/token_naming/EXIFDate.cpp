/*
 * Renders the image date from the context's "exifDate" entry using the token's pattern. The pool
 * list is built only once.
 */
#include "tokens/token_naming/EXIFDate.h"

#include "tokens/token_naming/TokenContext.h"

namespace Quillmark::Tokens {

QString EXIFDate::tokenValue(const TokenContext& context) const {
    const std::optional<QDateTime> date = context.value<QDateTime>(QStringLiteral("exifDate"));
    // A missing or invalid date renders as the distant past (1 January of the year 1, 00:00 UTC)
    // rather than as empty text.
    return formatted(date && date->isValid() ? double(date->toMSecsSinceEpoch())
                                             : DateFormatter::distantPast);
}

std::vector<EXIFDate> EXIFDate::poolRepresentations() {
    static const std::vector<EXIFDate> tokens = datePoolRepresentations<EXIFDate>();
    return tokens;
}

} // namespace Quillmark::Tokens
