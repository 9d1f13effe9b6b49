#pragma once

#include <QDateTime>
#include <optional>

namespace Tessery {

// A catch-up asked for: the files changed since `since` have their metadata read again;
// without it every file is compared.
struct CatchUpRequest {
    std::optional<QDateTime> since;
};

} // namespace Tessery
