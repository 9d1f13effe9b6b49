/*
 * Renders the chosen shot text and names each of the three shot properties.
 */
#include "session_core/tokens/ShotName.h"

#include "session_core/tokens/SessionRendering.h"
#include "tokens/token_naming/TokenContext.h"

namespace Keelstone::Tokens {

QString ShotName::tokenValue(const Quillmark::TokenContext& context) const {
    // The property's raw value is the context key, so setList reads "shotSetList"; the value is
    // quoted inside a regular expression.
    return renderedValue(context, context.string(Quillmark::rawValue(m_property)));
}

QString ShotName::displayString() const {
    switch (m_property) {
    case Property::name:
        return QStringLiteral("Shot Name");
    case Property::nickname:
        return QStringLiteral("Shot Nickname");
    case Property::setList:
        return QStringLiteral("Shot Set List");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

std::vector<ShotName> ShotName::poolRepresentations() {
    return {ShotName(Property::name), ShotName(Property::nickname), ShotName(Property::setList)};
}

} // namespace Keelstone::Tokens
