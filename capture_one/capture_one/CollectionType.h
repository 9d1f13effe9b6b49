#pragma once

#include "capture_one/corvane/AppleEventDescriptorRepresentable.h"

#include <QString>
#include <initializer_list>

namespace CaptureOne {

// The kinds Capture One reports for a folder: an option set of five flags over a
// signed raw value, each flag one Boolean of the handler "folderInfo"'s list, flag 1
// first. What each Boolean means is the script's, hence the plain flag names.
struct CollectionType {
    qint64 rawValue = 0;

    constexpr CollectionType() = default;
    constexpr explicit CollectionType(qint64 raw)
        : rawValue(raw) {}
    // The or of all members.
    constexpr CollectionType(std::initializer_list<CollectionType> members) {
        for (const CollectionType member : members) {
            rawValue |= member.rawValue;
        }
    }

    static const CollectionType flag1;
    static const CollectionType flag2;
    static const CollectionType flag3;
    static const CollectionType flag4;
    static const CollectionType flag5;

    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool contains(CollectionType member) const {
        return (rawValue & member.rawValue) == member.rawValue;
    }
    constexpr CollectionType unionWith(CollectionType other) const {
        return CollectionType(rawValue | other.rawValue);
    }
    constexpr CollectionType intersection(CollectionType other) const {
        return CollectionType(rawValue & other.rawValue);
    }
    constexpr CollectionType symmetricDifference(CollectionType other) const {
        return CollectionType(rawValue ^ other.rawValue);
    }
    constexpr CollectionType subtracting(CollectionType other) const {
        return CollectionType(rawValue & ~other.rawValue);
    }
    constexpr bool isSubset(CollectionType other) const { return subtracting(other).isEmpty(); }
    constexpr bool isSuperset(CollectionType other) const { return other.isSubset(*this); }
    constexpr bool isDisjoint(CollectionType other) const { return intersection(other).isEmpty(); }

    // Adds the member; whether it was new, and the member.
    std::pair<bool, CollectionType> insert(CollectionType member);
    // Takes the member out; what of it was in the set, none when nothing was.
    std::optional<CollectionType> remove(CollectionType member);
    // Adds the member; what of it was already in the set, none when nothing was.
    std::optional<CollectionType> update(CollectionType member);
    void formUnion(CollectionType other) { rawValue |= other.rawValue; }
    void formIntersection(CollectionType other) { rawValue &= other.rawValue; }
    void formSymmetricDifference(CollectionType other) { rawValue ^= other.rawValue; }
    void subtract(CollectionType other) { rawValue &= ~other.rawValue; }

    // "Collection Type " and one symbol per flag, set or clear: 21 characters
    // (26 UTF-16 units, the symbols lying outside the basic plane).
    QString description() const;
    // The raw value in base 2 without leading zeros ("0" when empty).
    QString bitString() const;

    static Corvane::DescriptorType descriptorType() { return Corvane::descriptorType<qint64>(); }
    // A list of five Booleans, flag 1 first.
    Corvane::AppleEventDescriptor toDescriptor() const;
    // Items 1 to 5 read as Booleans; none when the list has fewer than five items.
    static std::optional<CollectionType> fromDescriptor(const Corvane::AppleEventDescriptor& descriptor);

    friend constexpr bool operator==(const CollectionType&, const CollectionType&) = default;
};

inline constexpr CollectionType CollectionType::flag1{1};
inline constexpr CollectionType CollectionType::flag2{2};
inline constexpr CollectionType CollectionType::flag3{4};
inline constexpr CollectionType CollectionType::flag4{8};
inline constexpr CollectionType CollectionType::flag5{16};

} // namespace CaptureOne
