/*
 * Declares the client viewer mode lookups and plugs the enum into Corvane's raw-value and
 * descriptor conversions, both of which forward to those free functions.
 */
#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QString>
#include <array>
#include <optional>

namespace CaptureOne {

// What a Capture One client viewer shows. Sent as Capture One's enumerated code; no
// answer is ever read back as a mode.
enum class ClientViewerMode { inactive, pin, selection, lastCapture };

const std::array<ClientViewerMode, 4>& allClientViewerModes();

QString rawValue(ClientViewerMode mode);
std::optional<ClientViewerMode> clientViewerModeFromRawValue(const QString& rawValue);
// The four-character code from the codes table, the only form that goes into a descriptor.
Platform::FourCharCode code(ClientViewerMode mode);

} // namespace CaptureOne

// Raw values here are the case-name strings, so generic raw-value code sees "pin" or
// "lastCapture", not the codes.
template <>
struct Corvane::RawValueTraits<CaptureOne::ClientViewerMode> {
    using RawValue = QString;
    static constexpr const char* typeName = "ClientViewerMode";
    static QString rawValue(CaptureOne::ClientViewerMode value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::ClientViewerMode> fromRawValue(const QString& raw) {
        return CaptureOne::clientViewerModeFromRawValue(raw);
    }
};

template <>
struct Corvane::DescriptorConversion<CaptureOne::ClientViewerMode> {
    // Reports the descriptor type of QString, while toDescriptor builds an enumerated code from
    // code().
    static DescriptorType descriptorType() { return Corvane::descriptorType<QString>(); }
    static AppleEventDescriptor toDescriptor(const CaptureOne::ClientViewerMode& value) {
        return AppleEventDescriptor::enumCode(CaptureOne::code(value));
    }
    static std::optional<CaptureOne::ClientViewerMode> fromDescriptor(const AppleEventDescriptor&) {
        return std::nullopt;
    }
};
