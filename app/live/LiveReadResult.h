#pragma once

#include "platform/log/Logger.h"

#include <exception>
#include <vector>

namespace Tessery {

// What one read made ahead gave (see LiveReadAhead): its value, or with `error` set what
// it had read before it failed (sidecars) or nothing (values).
template <typename T>
struct LiveReadResult {
    T value{};
    std::exception_ptr error;
    std::vector<Platform::LogHold::Line> log;

    // Writes the held lines and returns the value, or throws the read's error.
    const T& take() const {
        Platform::LogHold::replay(log);
        if (error) {
            std::rethrow_exception(error);
        }
        return value;
    }
};

} // namespace Tessery
