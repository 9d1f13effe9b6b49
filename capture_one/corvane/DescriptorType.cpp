/*
 * Keeps one table that pairs each descriptor kind with its printed name. The code lookup, the
 * printed names and the list of all kinds are all read from that table, so a kind added there
 * appears in all three at once.
 */
#include "capture_one/corvane/DescriptorType.h"

#include <array>

namespace Corvane {

namespace {

struct Entry {
    DescriptorType type;
    const char* description;
};

// The table is in declaration order. The count 17 also appears in allDescriptorTypes and in its
// header, so adding a case means changing all three.
constexpr std::array<Entry, 17> entries{{
    {DescriptorType::int32, "int32"},
    {DescriptorType::string, "string"},
    {DescriptorType::char_, "char"},
    {DescriptorType::list, "list"},
    {DescriptorType::record, "record"},
    {DescriptorType::boolean, "boolean"},
    {DescriptorType::true_, "boolean (true)"},
    {DescriptorType::false_, "boolean (false)"},
    {DescriptorType::date, "date"},
    {DescriptorType::null, "null"},
    {DescriptorType::applicationURL, "applicationURL"},
    {DescriptorType::bundleIdentifier, "bundleIdentifier"},
    {DescriptorType::double_, "double"},
    {DescriptorType::fileURL, "fileURL"},
    {DescriptorType::processIdentifier, "processIdentifier"},
    {DescriptorType::missingValue, "missingValue"},
    {DescriptorType::unknown, "unknown"},
}};

} // namespace

const std::array<DescriptorType, 17>& allDescriptorTypes() {
    // The copy is made once, on the first call, and the same array is returned after that.
    static const std::array<DescriptorType, 17> types = [] {
        std::array<DescriptorType, 17> result{};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            result[i] = entries[i].type;
        }
        return result;
    }();
    return types;
}

// This is a linear search of the table. Because unknown is in the table with code 0, a code of 0
// gives unknown rather than none.
std::optional<DescriptorType> descriptorTypeFromCode(FourCharCode code) {
    for (const Entry& entry : entries) {
        if (FourCharCode(entry.type) == code) {
            return entry.type;
        }
    }
    return std::nullopt;
}

QString description(DescriptorType type) {
    for (const Entry& entry : entries) {
        if (entry.type == type) {
            return QString::fromLatin1(entry.description);
        }
    }
    // Reached only for a value made from a code outside the table.
    return QStringLiteral("unknown");
}

DescriptorType typeOfDescriptor(const AppleEventDescriptor& descriptor) {
    return descriptorTypeFromCode(descriptor.descriptorType()).value_or(DescriptorType::unknown);
}

} // namespace Corvane
