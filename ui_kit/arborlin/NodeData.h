#pragma once

#include <QString>
#include <concepts>
#include <optional>

namespace Arborlin {

// An item that gives its own title and slash-separated path.
template <typename T>
concept NodeData = requires(const T& item) {
    { item.title() } -> std::convertible_to<QString>;
    { item.path() } -> std::convertible_to<std::optional<QString>>;
};

} // namespace Arborlin
