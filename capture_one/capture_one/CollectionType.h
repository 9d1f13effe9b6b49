#pragma once

#include "capture_one/corvane/AppleEventDescriptorRepresentable.h"

#include <QString>

namespace CaptureOne {

// The kinds Capture One reports for a folder: five flags, each one Boolean of the
// handler "folderInfo"'s list, flag 1 first.
struct CollectionType {
    qint64 rawValue = 0;

    static constexpr qint64 flag1 = 1;
    static constexpr qint64 flag2 = 2;
    static constexpr qint64 flag3 = 4;
    static constexpr qint64 flag4 = 8;
    static constexpr qint64 flag5 = 16;

    bool contains(qint64 flag) const { return (rawValue & flag) == flag; }
    bool isEmpty() const { return rawValue == 0; }

    // "Collection Type " and one symbol per flag (set or clear).
    QString description() const;
    // The raw value in base 2 without leading zeros ("0" when empty).
    QString bitString() const;

    static Corvane::DescriptorType descriptorType() { return Corvane::descriptorType<qint64>(); }
    // A list of five Booleans, flag 1 first.
    Corvane::AppleEventDescriptor toDescriptor() const;
    // Items 1 to 5 read as Booleans; none when the list has fewer than five items.
    static std::optional<CollectionType> fromDescriptor(const Corvane::AppleEventDescriptor& descriptor);

    friend bool operator==(const CollectionType&, const CollectionType&) = default;
};

} // namespace CaptureOne
