#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QString>
#include <array>
#include <atomic>
#include <optional>

namespace CaptureOne {

// The orientation Capture One gives new captures, in degrees; `auto_` (raw value -1)
// lets the camera decide. Declared with 270 before 180.
enum class CaptureOrientation { auto_, degree0, degree90, degree270, degree180 };

const std::array<CaptureOrientation, 5>& allCaptureOrientations();

qint64 rawValue(CaptureOrientation orientation);
// None for an integer that is no case's raw value.
std::optional<CaptureOrientation> captureOrientationFromRawValue(qint64 rawValue);
// The integer-literal form: 0, 90, 180 and 270 give their cases, any other integer auto_.
CaptureOrientation captureOrientationFromInteger(qint64 value);
// The text form: "0", "90", "270" and "180" give their cases, any other text auto_.
CaptureOrientation captureOrientationFromText(const QString& text);
// "auto", "0", "90", "270", "180"
QString description(CaptureOrientation orientation);

} // namespace CaptureOne

template <>
struct Corvane::RawValueTraits<CaptureOne::CaptureOrientation> {
    using RawValue = qint64;
    static constexpr const char* typeName = "CaptureOrientation";
    static qint64 rawValue(CaptureOne::CaptureOrientation value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::CaptureOrientation> fromRawValue(qint64 raw) {
        return CaptureOne::captureOrientationFromRawValue(raw);
    }
};

// Sent as a 32-bit integer and read back through the raw value; the descriptor type
// is a process-wide setting of its own, atomic since a test changes it while any thread
// may convert.
template <>
struct Corvane::DescriptorConversion<CaptureOne::CaptureOrientation> {
    static inline std::atomic<DescriptorType> type{DescriptorType::int32};
    static DescriptorType descriptorType() { return type.load(); }
    static AppleEventDescriptor toDescriptor(const CaptureOne::CaptureOrientation& value) {
        return int32Descriptor(CaptureOne::rawValue(value));
    }
    static std::optional<CaptureOne::CaptureOrientation>
    fromDescriptor(const AppleEventDescriptor& descriptor) {
        const auto raw = Corvane::fromDescriptor<qint64>(descriptor);
        return raw ? CaptureOne::captureOrientationFromRawValue(*raw) : std::nullopt;
    }
};
