#include "session_core/indexing/NumberParsing.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Keelstone {

namespace {

// The text as ASCII bytes, or nullopt when it holds anything else (no number does).
std::optional<std::string> asciiBytes(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7f) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(c.unicode()));
    }
    return bytes;
}

// The whole text as a number of type T read by from_chars with the given base or format; a
// leading "+" is taken too (from_chars takes a "-" but not a "+"), "+-" is not.
template <typename T, typename Format>
std::optional<T> parseWhole(QStringView text, Format format) {
    const auto bytes = asciiBytes(text);
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    const char* first = bytes->data();
    const char* last = first + bytes->size();
    if (*first == '+') {
        ++first;
        if (first != last && *first == '-') {
            return std::nullopt;
        }
    }
    if (first == last) {
        return std::nullopt;
    }
    T value = 0;
    const auto [end, error] = std::from_chars(first, last, value, format);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int64_t> parseDecimalInteger(QStringView text) {
    return parseWhole<std::int64_t>(text, 10);
}

std::optional<double> parseDecimalDouble(QStringView text) {
    // from_chars also reads "inf" and "nan", which no metadata value can be.
    const auto value = parseWhole<double>(text, std::chars_format::general);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace Keelstone
