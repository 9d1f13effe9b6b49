/*
 * Builds four-character codes at compile time from string literals, and names the descriptor,
 * keyword and event codes that the descriptor and script code compare types against. fourCharCode
 * packs four characters into one 32-bit value, and fourCharCodeString in the source file unpacks
 * it for printing.
 */
#pragma once

#include <QString>
#include <cstdint>

namespace Platform {

// A four-character code: the 32-bit value whose bytes, most significant first, are
// its four characters ('utxt', 'psbr').
using FourCharCode = std::uint32_t;

// The array type accepts only a literal of exactly four characters plus its terminator, so a
// shorter code does not compile; that is why "ldt " and "psn " keep their trailing space. Each
// character passes through uint8_t first, so a byte above 0x7F cannot sign-extend into the higher
// bytes. Example: "long" gives 0x6C << 24 | 0x6F << 16 | 0x6E << 8 | 0x67 = 0x6C6F6E67.
constexpr FourCharCode fourCharCode(const char (&code)[5]) {
    return (FourCharCode(std::uint8_t(code[0])) << 24) | (FourCharCode(std::uint8_t(code[1])) << 16) |
           (FourCharCode(std::uint8_t(code[2])) << 8) | FourCharCode(std::uint8_t(code[3]));
}

// The four characters of a code, as Latin-1 text.
QString fourCharCodeString(FourCharCode code);

namespace DescriptorCodes {
inline constexpr FourCharCode null = fourCharCode("null");
inline constexpr FourCharCode unicodeText = fourCharCode("utxt");
inline constexpr FourCharCode text = fourCharCode("TEXT");
inline constexpr FourCharCode utf8Text = fourCharCode("utf8");
inline constexpr FourCharCode sInt32 = fourCharCode("long");
inline constexpr FourCharCode ieee64 = fourCharCode("doub");
inline constexpr FourCharCode boolean = fourCharCode("bool");
// Together with falseValue, these are types whose code alone is the value, with no data bytes.
inline constexpr FourCharCode trueValue = fourCharCode("true");
inline constexpr FourCharCode falseValue = fourCharCode("fals");
inline constexpr FourCharCode longDateTime = fourCharCode("ldt ");
inline constexpr FourCharCode fileURL = fourCharCode("furl");
inline constexpr FourCharCode list = fourCharCode("list");
inline constexpr FourCharCode record = fourCharCode("reco");
inline constexpr FourCharCode type = fourCharCode("type");
inline constexpr FourCharCode enumerated = fourCharCode("enum");
inline constexpr FourCharCode processSerialNumber = fourCharCode("psn ");
inline constexpr FourCharCode appleEvent = fourCharCode("aevt");
inline constexpr FourCharCode missingValue = fourCharCode("msng");
inline constexpr FourCharCode userRecordFields = fourCharCode("usrf");
inline constexpr FourCharCode directObject = fourCharCode("----");
inline constexpr FourCharCode subroutineName = fourCharCode("snam");
inline constexpr FourCharCode appleScriptSuite = fourCharCode("ascr");
inline constexpr FourCharCode subroutineCall = fourCharCode("psbr");
} // namespace DescriptorCodes

} // namespace Platform
