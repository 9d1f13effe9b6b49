/*
 * In regex mode, renders an optional non-capturing group of word characters or spaces ending in a
 * slash, so "Day 1/" or nothing matches; as plain text it renders "Folder/".
 */
#include "session_core/tokens/OptionalFolder.h"

#include "session_core/tokens/SessionRendering.h"

namespace Keelstone::Tokens {

QString OptionalFolder::tokenValue(const Quillmark::TokenContext& context) const {
    return rendersRegularExpression(context) ? QStringLiteral("(?:[\\w ]+\\/)?") : QStringLiteral("Folder/");
}

} // namespace Keelstone::Tokens
