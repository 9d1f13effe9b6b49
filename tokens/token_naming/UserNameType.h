#pragma once

#include "tokens/token_naming/TextEnum.h"

namespace Quillmark::Tokens {

// Which name of the user a UserName token shows: the full name or the login name.
enum class UserNameType { full, short_ };

} // namespace Quillmark::Tokens

template <>
struct Quillmark::TextEnumTraits<Quillmark::Tokens::UserNameType> {
    static constexpr const char* typeName = "NameType";
    static constexpr std::array values{std::pair{Quillmark::Tokens::UserNameType::full, "full"},
                                       std::pair{Quillmark::Tokens::UserNameType::short_, "short"}};
};
