/*
 * A token for one text of the shot, chosen by a ShotProperty and written in patterns as, for
 * example, {Shot shotName}.
 */
#pragma once

#include "session_core/tokens/ShotProperty.h"
#include "tokens/token_naming/TokenOf.h"

#include <tuple>

namespace Keelstone::Tokens {

// The shot's name, nickname or set list.
class ShotName final : public Quillmark::TokenOf<ShotName>, public Quillmark::TokenUIOf<ShotName> {
public:
    static constexpr const char* tokenPrefix = "Shot";
    static constexpr const char* typeName = "ShotName";

    using Property = ShotProperty;

    ShotName() = default;
    explicit ShotName(Property property)
        : m_property(property) {}

    static auto parameterFields() {
        // The property is stored alongside the identity, so each token remembers which text it
        // shows.
        return std::tuple{identityField(), Quillmark::field(u"property", &ShotName::m_property)};
    }

    Property property() const { return m_property; }
    void setProperty(Property property) { m_property = property; }

    QString tokenValue(const Quillmark::TokenContext& context) const override;

    // Prefixes the display string, giving for example "ShotShot Name", so each property has its
    // own pool ID.
    QString poolID() const override { return QStringLiteral("Shot") + displayString(); }
    QString displayString() const override;
    static std::vector<ShotName> poolRepresentations();

private:
    Property m_property = Property::name;
};

} // namespace Keelstone::Tokens
