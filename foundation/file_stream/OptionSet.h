#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

namespace Driftwatch {

// A set of bit flags over one unsigned 32-bit value. `Set` is the derived flag type;
// any 32-bit value is a valid set, whether its bits are named or not.
template <typename Set>
class OptionSet {
public:
    using RawValue = std::uint32_t;

    constexpr OptionSet() = default;
    constexpr explicit OptionSet(RawValue rawValue)
        : m_rawValue(rawValue) {}
    constexpr OptionSet(std::initializer_list<Set> members) {
        for (const Set& member : members) {
            m_rawValue |= member.rawValue();
        }
    }

    constexpr RawValue rawValue() const { return m_rawValue; }
    constexpr bool isEmpty() const { return m_rawValue == 0; }

    constexpr bool contains(Set member) const {
        return (m_rawValue & member.rawValue()) == member.rawValue();
    }
    constexpr bool isSubset(Set other) const { return (m_rawValue & ~other.rawValue()) == 0; }
    constexpr bool isSuperset(Set other) const { return other.isSubset(self()); }
    constexpr bool isStrictSubset(Set other) const {
        return isSubset(other) && m_rawValue != other.rawValue();
    }
    constexpr bool isStrictSuperset(Set other) const { return other.isStrictSubset(self()); }
    constexpr bool isDisjoint(Set other) const { return (m_rawValue & other.rawValue()) == 0; }

    constexpr Set unionWith(Set other) const { return Set(m_rawValue | other.rawValue()); }
    constexpr Set intersection(Set other) const { return Set(m_rawValue & other.rawValue()); }
    constexpr Set symmetricDifference(Set other) const { return Set(m_rawValue ^ other.rawValue()); }
    constexpr Set subtracting(Set other) const { return Set(m_rawValue & ~other.rawValue()); }

    constexpr void formUnion(Set other) { m_rawValue |= other.rawValue(); }
    constexpr void formIntersection(Set other) { m_rawValue &= other.rawValue(); }
    constexpr void formSymmetricDifference(Set other) { m_rawValue ^= other.rawValue(); }
    constexpr void subtract(Set other) { m_rawValue &= ~other.rawValue(); }

    // Adds `member`; whether it was not yet wholly contained, and the member now in the set.
    constexpr std::pair<bool, Set> insert(Set member) {
        if (contains(member)) {
            return {false, member};
        }
        formUnion(member);
        return {true, member};
    }

    // Removes `member`; the part of it that was in the set, if any.
    constexpr std::optional<Set> remove(Set member) {
        const Set removed = intersection(member);
        subtract(member);
        return removed.isEmpty() ? std::nullopt : std::optional<Set>(removed);
    }

    // Adds `member`; the part of it that was already in the set, if any.
    constexpr std::optional<Set> update(Set member) {
        const Set present = intersection(member);
        formUnion(member);
        return present.isEmpty() ? std::nullopt : std::optional<Set>(present);
    }

    friend constexpr Set operator|(Set a, Set b) { return a.unionWith(b); }
    friend constexpr Set operator&(Set a, Set b) { return a.intersection(b); }
    friend constexpr Set operator^(Set a, Set b) { return a.symmetricDifference(b); }
    friend constexpr Set operator-(Set a, Set b) { return a.subtracting(b); }
    constexpr Set& operator|=(Set other) {
        formUnion(other);
        return static_cast<Set&>(*this);
    }
    constexpr Set& operator&=(Set other) {
        formIntersection(other);
        return static_cast<Set&>(*this);
    }
    constexpr Set& operator^=(Set other) {
        formSymmetricDifference(other);
        return static_cast<Set&>(*this);
    }
    constexpr Set& operator-=(Set other) {
        subtract(other);
        return static_cast<Set&>(*this);
    }

    constexpr bool operator==(const OptionSet&) const = default;

private:
    constexpr Set self() const { return Set(m_rawValue); }

    RawValue m_rawValue = 0;
};

} // namespace Driftwatch
