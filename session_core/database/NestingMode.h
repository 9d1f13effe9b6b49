#pragma once

#include <cstdint>
#include <optional>

namespace Keelstone {

// How the sidebar groups shots; stored as its integer raw value.
enum class NestingMode : std::int64_t {
    none = 0,
    setList = 1,
    status = 2,
};

// The case of a raw value, or nullopt for any value but 0, 1 and 2.
inline std::optional<NestingMode> nestingMode(std::int64_t rawValue) {
    switch (rawValue) {
    case 0:
        return NestingMode::none;
    case 1:
        return NestingMode::setList;
    case 2:
        return NestingMode::status;
    default:
        return std::nullopt;
    }
}

inline std::int64_t rawValue(NestingMode mode) {
    return static_cast<std::int64_t>(mode);
}

} // namespace Keelstone
