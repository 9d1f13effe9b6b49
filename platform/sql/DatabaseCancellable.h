/*
 * Holds a callable that ends an observation and runs it at most once: on cancel, on destruction,
 * or when a move assignment replaces it. A moved-from object holds nothing and cancels nothing.
 */
#pragma once

#include <functional>
#include <utility>

namespace Platform::Sql {

// Ends an observation when cancelled or destroyed.
class DatabaseCancellable {
public:
    DatabaseCancellable() = default;
    explicit DatabaseCancellable(std::function<void()> cancel)
        : m_cancel(std::move(cancel)) {}
    ~DatabaseCancellable() { cancel(); }

    DatabaseCancellable(DatabaseCancellable&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, {})) {}
    DatabaseCancellable& operator=(DatabaseCancellable&& other) noexcept {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    DatabaseCancellable(const DatabaseCancellable&) = delete;
    DatabaseCancellable& operator=(const DatabaseCancellable&) = delete;

    void cancel() {
        // The member is emptied before the call, so a later cancel or the destructor does nothing.
        if (auto cancel = std::exchange(m_cancel, {})) {
            cancel();
        }
    }

private:
    std::function<void()> m_cancel;
};

} // namespace Platform::Sql
