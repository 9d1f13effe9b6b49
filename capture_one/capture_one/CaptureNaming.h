#pragma once

#include "capture_one/corvane/DescriptorDecoder.h"
#include "capture_one/corvane/DescriptorEncoder.h"
#include "foundation/extensions/Coding.h"

#include <QString>
#include <atomic>
#include <optional>

namespace CaptureOne {

// The naming Capture One gives new captures, as the handlers "getCaptureName" and
// "setCaptureName" answer it: a list of the format, then the name.
struct CaptureNaming {
    // A change of the naming; an absent field is left as it is.
    struct Request {
        std::optional<QString> captureFormat;
        std::optional<QString> captureName;

        // Fields are written and read only when present.
        static Request decode(Corvane::DescriptorDecoding& decoding);
        void encode(Corvane::DescriptorEncoding& encoding) const;

        friend bool operator==(const Request&, const Request&) = default;
    };

    QString captureFormat;
    QString captureName;

    // A process-wide setting, `list` from the start; atomic, since whoever changes it may
    // do so while any thread reads a handler's answer.
    static inline std::atomic<Corvane::DescriptorType> descriptorTypeValue{Corvane::DescriptorType::list};
    static Corvane::DescriptorType descriptorType() { return descriptorTypeValue.load(); }
    // A list of two texts, the format first.
    Corvane::AppleEventDescriptor toDescriptor() const;
    // Items 1 and 2 read as texts; none when either is missing or no text. Later
    // items are ignored.
    static std::optional<CaptureNaming> fromDescriptor(const Corvane::AppleEventDescriptor& descriptor);

    static CaptureNaming decode(Corvane::DescriptorDecoding& decoding);
    void encode(Corvane::DescriptorEncoding& encoding) const;

    friend bool operator==(const CaptureNaming&, const CaptureNaming&) = default;
};

} // namespace CaptureOne

template <>
struct TessExtensions::Codable<CaptureOne::CaptureNaming> {
    static QVariant encode(const CaptureOne::CaptureNaming& naming);
    static CaptureOne::CaptureNaming decode(const QVariant& tree);
};

template <>
struct TessExtensions::Codable<CaptureOne::CaptureNaming::Request> {
    static QVariant encode(const CaptureOne::CaptureNaming::Request& request);
    static CaptureOne::CaptureNaming::Request decode(const QVariant& tree);
};
