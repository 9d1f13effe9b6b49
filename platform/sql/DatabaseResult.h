/*
 * Carries the outcome of one asynchronous access to the main thread: the value, or the exception
 * it threw. get() rethrows that exception, so a completion handles both cases in one call; the
 * void specialisation holds only the error.
 */
#pragma once

#include <exception>
#include <optional>
#include <utility>

namespace Platform::Sql {

// The outcome of an asynchronous database access: a value or the error thrown.
template <typename T>
class DatabaseResult {
public:
    explicit DatabaseResult(T value)
        : m_value(std::move(value)) {}
    explicit DatabaseResult(std::exception_ptr error)
        : m_error(std::move(error)) {}

    // An empty error means success, so a result built from a value always succeeded.
    bool succeeded() const { return !m_error; }
    std::exception_ptr error() const { return m_error; }
    // The value, or the error rethrown.
    const T& get() const {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return *m_value;
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template <>
class DatabaseResult<void> {
public:
    // A default-constructed void result is a success.
    DatabaseResult() = default;
    explicit DatabaseResult(std::exception_ptr error)
        : m_error(std::move(error)) {}

    bool succeeded() const { return !m_error; }
    std::exception_ptr error() const { return m_error; }
    void get() const {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
    }

private:
    std::exception_ptr m_error;
};

} // namespace Platform::Sql
