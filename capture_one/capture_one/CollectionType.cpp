/*
 * Implements the option set's text forms and descriptor coding over five flag bits, bit 0 being
 * flag 1. description and toDescriptor walk the same bits in order, and fromDescriptor rebuilds
 * them from a list's Booleans, so only the low five bits survive a round trip.
 */
#include "capture_one/capture_one/CollectionType.h"

#include <array>

namespace CaptureOne {

namespace {

constexpr int flagCount = 5;

// Symbols of the system symbol font: clear, then set, for each flag.
constexpr std::array<std::pair<char32_t, char32_t>, flagCount> symbols{{
    {0x10031E, 0x10031F},
    {0x10011C, 0x10011D},
    {0x1008CB, 0x1008CC},
    {0x100211, 0x100212},
    {0x1002B4, 0x1002B5},
}};

} // namespace

// Tests each flag as a one-bit set: rawValue 5 has flags 1 and 3, giving their second symbols and
// the first symbols of flags 2, 4 and 5. Higher bits never show.
QString CollectionType::description() const {
    QString text = QStringLiteral("Collection Type ");
    for (int flag = 0; flag < flagCount; ++flag) {
        const bool set = contains(CollectionType(qint64(1) << flag));
        const char32_t symbol = set ? symbols[std::size_t(flag)].second : symbols[std::size_t(flag)].first;
        text += QString::fromUcs4(&symbol, 1);
    }
    return text;
}

// The second value is the member as passed, not the part already present.
std::pair<bool, CollectionType> CollectionType::insert(CollectionType member) {
    const bool isNew = !contains(member);
    formUnion(member);
    return {isNew, member};
}

// With the set at 3 and member 6, present is 2, the set becomes 1, and 2 comes back.
std::optional<CollectionType> CollectionType::remove(CollectionType member) {
    const CollectionType present = intersection(member);
    subtract(member);
    return present.isEmpty() ? std::nullopt : std::optional(present);
}

std::optional<CollectionType> CollectionType::update(CollectionType member) {
    const CollectionType present = intersection(member);
    formUnion(member);
    return present.isEmpty() ? std::nullopt : std::optional(present);
}

QString CollectionType::bitString() const {
    return QString::number(rawValue, 2);
}

// Bits above the fifth are dropped: rawValue 33 sends the same list as 1.
Corvane::AppleEventDescriptor CollectionType::toDescriptor() const {
    QList<bool> flags;
    for (int flag = 0; flag < flagCount; ++flag) {
        flags.append(contains(CollectionType(qint64(1) << flag)));
    }
    return Corvane::toDescriptor(flags);
}

std::optional<CollectionType>
CollectionType::fromDescriptor(const Corvane::AppleEventDescriptor& descriptor) {
    // Items past the fifth are ignored; descriptor items count from 1, hence flag + 1.
    if (!descriptor.isList() || descriptor.numberOfItems() < flagCount) {
        return std::nullopt;
    }
    CollectionType type;
    for (int flag = 0; flag < flagCount; ++flag) {
        // An item that is no Boolean reads as false, as the descriptor reads it.
        if (descriptor.descriptorAtIndex(flag + 1)->booleanValue().value_or(false)) {
            type.rawValue |= qint64(1) << flag;
        }
    }
    return type;
}

} // namespace CaptureOne
