#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QString>
#include <array>
#include <optional>

namespace CaptureOne {

// The orders Capture One sorts a collection's images in. Sent as Capture One's
// enumerated code; no answer is ever read back as an order.
enum class CollectionSortOrder {
    name,
    date,
    rating,
    colorTag,
    cameraLens,
    ISO,
    focalLength,
    width,
    height,
    fileSize,
    processedState,
    aperture,
    shutterSpeed,
    fileExtension,
    sequenceID,
    manual
};

const std::array<CollectionSortOrder, 16>& allCollectionSortOrders();

// The case name ("ISO" in upper case).
QString rawValue(CollectionSortOrder order);
std::optional<CollectionSortOrder> collectionSortOrderFromRawValue(const QString& rawValue);
Platform::FourCharCode code(CollectionSortOrder order);
// "Name", "Color Tag", "Sequence ID", ...
QString description(CollectionSortOrder order);

} // namespace CaptureOne

template <>
struct Corvane::RawValueTraits<CaptureOne::CollectionSortOrder> {
    using RawValue = QString;
    static constexpr const char* typeName = "CollectionSortOrder";
    static QString rawValue(CaptureOne::CollectionSortOrder value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::CollectionSortOrder> fromRawValue(const QString& raw) {
        return CaptureOne::collectionSortOrderFromRawValue(raw);
    }
};

template <>
struct Corvane::DescriptorConversion<CaptureOne::CollectionSortOrder> {
    static DescriptorType descriptorType() { return Corvane::descriptorType<QString>(); }
    static AppleEventDescriptor toDescriptor(const CaptureOne::CollectionSortOrder& value) {
        return AppleEventDescriptor::enumCode(CaptureOne::code(value));
    }
    static std::optional<CaptureOne::CollectionSortOrder> fromDescriptor(const AppleEventDescriptor&) {
        return std::nullopt;
    }
};
