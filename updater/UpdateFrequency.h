#pragma once

#include <QString>
#include <array>
#include <optional>

namespace Tessery {

// The intervals of automatic update checks, each known by its seconds.
enum class UpdateFrequency {
    hourly,
    daily,
    weekly,
};

inline constexpr std::array<UpdateFrequency, 3> allUpdateFrequencies{
    UpdateFrequency::hourly, UpdateFrequency::daily, UpdateFrequency::weekly};

double seconds(UpdateFrequency frequency);
// The frequency of exactly that many seconds, or none.
std::optional<UpdateFrequency> updateFrequency(double seconds);
// "Hourly", "Daily", "Weekly".
QString title(UpdateFrequency frequency);

} // namespace Tessery
