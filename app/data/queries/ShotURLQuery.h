#pragma once

#include "platform/sql/ReadOnlyDatabase.h"
#include "session_core/database/ShotURL.h"

#include <cstdint>
#include <optional>

namespace Tessery {

// The cached folder of one shot (the connection's shotURL row), or none. Observed
// through a PresenceObserver, a row that goes away stays known as gone with the
// last row seen. No id matches no row.
struct ShotURLQuery {
    using Value = std::optional<Keelstone::ShotURL>;
    static constexpr const char* queryName = "ShotURL.Query";
    // shotURL is a temporary table of the writer connection.
    static constexpr bool onWriter = true;

    std::optional<std::int64_t> shotID;

    static Value defaultValue() { return std::nullopt; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const ShotURLQuery&, const ShotURLQuery&) = default;
};

} // namespace Tessery
