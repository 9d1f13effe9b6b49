#pragma once

#include "tokens/token_naming/TextEnum.h"

namespace Keelstone::Tokens {

// Which text of the shot a ShotName token shows; the raw value is also the context key.
enum class ShotProperty { name, nickname, setList };

} // namespace Keelstone::Tokens

template <>
struct Quillmark::TextEnumTraits<Keelstone::Tokens::ShotProperty> {
    static constexpr const char* typeName = "Property";
    static constexpr std::array values{std::pair{Keelstone::Tokens::ShotProperty::name, "shotName"},
                                       std::pair{Keelstone::Tokens::ShotProperty::nickname, "shotNickname"},
                                       std::pair{Keelstone::Tokens::ShotProperty::setList, "shotSetList"}};
};
