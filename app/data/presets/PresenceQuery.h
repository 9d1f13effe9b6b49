#pragma once

#include "app/data/presets/TokenPreset.h"
#include "app/data/queries/ObservedQuery.h"
#include "platform/sql/DatabaseCancellable.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ReadOnlyDatabase.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

namespace Tessery {

// Whether the preset with an id exists, with the preset when it does; observed on
// the preset store, values and errors on the main thread. No id matches no row.
// A PresenceObserver holds it with its missing, existing and gone states.
struct TokenPreset::PresenceQuery {
    using Value = std::optional<TokenPreset>;
    static constexpr const char* queryName = "TokenPreset.PresenceQuery";

    std::optional<std::int64_t> presetID;

    static Value defaultValue() { return std::nullopt; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    [[nodiscard]] Platform::Sql::DatabaseCancellable
    observe(Platform::Sql::DatabaseQueue& queue,
            std::function<void(const std::optional<TokenPreset>&)> onChange,
            std::function<void(std::exception_ptr)> onError = {}) const;

    friend bool operator==(const PresenceQuery&, const PresenceQuery&) = default;
};

} // namespace Tessery
