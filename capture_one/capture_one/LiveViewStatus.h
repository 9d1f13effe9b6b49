#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QString>
#include <array>
#include <optional>

namespace CaptureOne {

// The state of Capture One's live view. Travels as Capture One's enumerated code in
// both directions.
enum class LiveViewStatus { closed, paused, running };

const std::array<LiveViewStatus, 3>& allLiveViewStatuses();

QString rawValue(LiveViewStatus status);
std::optional<LiveViewStatus> liveViewStatusFromRawValue(const QString& rawValue);
Platform::FourCharCode code(LiveViewStatus status);
std::optional<LiveViewStatus> liveViewStatusFromCode(Platform::FourCharCode code);
// The raw value with its first letter capitalised ("Paused").
QString description(LiveViewStatus status);

} // namespace CaptureOne

template <>
struct Corvane::RawValueTraits<CaptureOne::LiveViewStatus> {
    using RawValue = QString;
    static constexpr const char* typeName = "LiveViewStatus";
    static QString rawValue(CaptureOne::LiveViewStatus value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::LiveViewStatus> fromRawValue(const QString& raw) {
        return CaptureOne::liveViewStatusFromRawValue(raw);
    }
};

// Only an enumerated (or type) code of the three statuses reads as a status; a text
// such as "running" does not.
template <>
struct Corvane::DescriptorConversion<CaptureOne::LiveViewStatus> {
    static DescriptorType descriptorType() { return Corvane::descriptorType<QString>(); }
    static AppleEventDescriptor toDescriptor(const CaptureOne::LiveViewStatus& value) {
        return AppleEventDescriptor::enumCode(CaptureOne::code(value));
    }
    static std::optional<CaptureOne::LiveViewStatus> fromDescriptor(const AppleEventDescriptor& descriptor) {
        const auto code = descriptor.typeCodeValue();
        return code ? CaptureOne::liveViewStatusFromCode(*code) : std::nullopt;
    }
};
