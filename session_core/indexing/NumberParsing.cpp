#include "session_core/indexing/NumberParsing.h"

#include <charconv>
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

} // namespace

std::optional<std::int64_t> parseDecimalInteger(QStringView text) {
    const auto bytes = asciiBytes(text);
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    const char* first = bytes->data();
    const char* last = first + bytes->size();
    // from_chars takes a "-" but not a "+".
    if (*first == '+') {
        ++first;
        if (first != last && *first == '-') {
            return std::nullopt;
        }
    }
    if (first == last) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseDecimalDouble(QStringView text) {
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
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

} // namespace Keelstone
