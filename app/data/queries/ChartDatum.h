#pragma once

#include <cstdint>

namespace Tessery {

// One point of a chart; identified by its key.
template <typename Key>
struct ChartDatum {
    Key key;
    std::int64_t value = 0;

    const Key& id() const { return key; }

    friend bool operator==(const ChartDatum&, const ChartDatum&) = default;
};

} // namespace Tessery
