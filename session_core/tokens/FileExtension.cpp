/*
 * Renders the capture file's extension. In regular-expression mode the result is a fragment
 * matching any dot and word characters at the end of the text. Otherwise it is "." followed by the
 * context's "captureFileExtension", which falls back to "raw" when the context has no capture
 * file.
 */
#include "session_core/tokens/FileExtension.h"

#include "session_core/tokens/SessionRendering.h"
#include "tokens/token_naming/TokenContext.h"

namespace Keelstone::Tokens {

QString captureFileExtensionWithDot(const Quillmark::TokenContext& context) {
    // The default runs only when the key is absent, as for a KeelstoneContent without a capture
    // file, giving ".raw".
    return QLatin1Char('.') +
           context.string(QStringLiteral("captureFileExtension"), [] { return QStringLiteral("raw"); });
}

QString FileExtension::tokenValue(const Quillmark::TokenContext& context) const {
    if (rendersRegularExpression(context)) {
        return QStringLiteral("\\.\\w+$");
    }
    return captureFileExtensionWithDot(context);
}

} // namespace Keelstone::Tokens
