#pragma once

#include <cstdlib>

namespace BenchSupport {

// The size the environment variable `name` asks for, else `fallback` (unset, not a
// number, or not above 0).
inline int sizeFromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    const int parsed = value ? std::atoi(value) : 0;
    return parsed > 0 ? parsed : fallback;
}

} // namespace BenchSupport
