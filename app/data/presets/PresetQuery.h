#pragma once

#include "app/data/presets/PresetKind.h"
#include "app/data/presets/TokenPreset.h"
#include "app/data/queries/ObservedQuery.h"
#include "platform/sql/DatabaseCancellable.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ReadOnlyDatabase.h"

#include <exception>
#include <functional>
#include <vector>

namespace Tessery {

// The presets of one kind in the Finder's name order, fetched again after every
// commit that touches tokenPreset; values and errors arrive on the main thread.
struct TokenPreset::PresetQuery {
    using Value = std::vector<TokenPreset>;
    static constexpr const char* queryName = "TokenPreset.PresetQuery";

    PresetKind kind = PresetKind::capture;

    // The value before the first fetch.
    static Value defaultValue() { return {}; }

    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    [[nodiscard]] Platform::Sql::DatabaseCancellable
    observe(Platform::Sql::DatabaseQueue& queue,
            std::function<void(const std::vector<TokenPreset>&)> onChange,
            std::function<void(std::exception_ptr)> onError = {}) const;

    friend bool operator==(const PresetQuery&, const PresetQuery&) = default;
};

} // namespace Tessery
