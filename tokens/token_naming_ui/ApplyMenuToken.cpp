/*
 * Applies a menu choice only when its value has the token type's menu value type; on a mismatch it
 * logs both types and returns an unchanged clone, so a token comes back either way.
 */
#include "tokens/token_naming_ui/ApplyMenuToken.h"

#include "platform/log/Logger.h"
#include "tokens/token_naming/TextualDescription.h"

namespace QuillmarkUI {

Quillmark::AnyToken applyMenuToken(const Quillmark::TokenUI& token, const Quillmark::MenuToken& menuToken) {
    const QMetaType expected = token.menuValueType();
    if (menuToken.value.metaType() != expected) {
        // Built on the first mismatch and reused by later calls.
        static const Platform::Logger logger(QStringLiteral("Quillmark"), QStringLiteral("TokenUI"));
        logger.error("MenuToken value %s is not of expected type %s",
                     Quillmark::textualDescription(menuToken.value), QString::fromUtf8(expected.name()));
        return Quillmark::AnyToken(token.clone());
    }
    return token.menuAction(menuToken.value);
}

} // namespace QuillmarkUI
