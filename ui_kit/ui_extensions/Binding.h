#pragma once

#include <functional>
#include <utility>

namespace TessUIExtensions {

// A two-way connection to a value owned elsewhere: reading calls `get`, writing
// calls `set`. Widgets take one where a view would take a binding.
template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;

    T operator()() const { return get(); }
    void operator=(const T& value) const { set(value); }

    // A binding over a plain variable that outlives it.
    static Binding of(T& variable) {
        return {[&variable] { return variable; }, [&variable](const T& value) { variable = value; }};
    }
};

} // namespace TessUIExtensions
