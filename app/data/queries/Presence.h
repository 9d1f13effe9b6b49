#pragma once

#include <optional>

namespace Tessery {

// What a view knows of one record it follows: it exists, it is gone (keeping the
// last record seen), or it is missing (never fetched; the state before any value).
template <typename Record>
class Presence {
public:
    enum class State {
        missing,
        exists,
        gone,
    };

    Presence() = default;

    State state() const { return m_state; }
    bool exists() const { return m_state == State::exists; }
    // The current record while it exists, the last one seen once it is gone.
    const std::optional<Record>& record() const { return m_record; }

    // The state after a fetch: a record makes it exist; none makes a record that
    // was seen gone (keeping it) and leaves a missing one missing.
    Presence updated(const std::optional<Record>& fetched) const {
        Presence next = *this;
        if (fetched) {
            next.m_state = State::exists;
            next.m_record = fetched;
        } else if (m_record) {
            next.m_state = State::gone;
        }
        return next;
    }

    friend bool operator==(const Presence&, const Presence&) = default;

private:
    State m_state = State::missing;
    std::optional<Record> m_record;
};

} // namespace Tessery
