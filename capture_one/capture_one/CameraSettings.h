#pragma once

#include "capture_one/corvane/DescriptorDecoder.h"
#include "capture_one/corvane/DescriptorEncoder.h"
#include "foundation/extensions/Coding.h"

#include <QString>

namespace CaptureOne {

// A tethered camera's current exposure settings, worded as Capture One words them.
// The handler's record names three of them differently from the fields: "apertureValue",
// "isoValue" and "ev"; both directions of serialisation use those keys.
struct CameraSettings {
    QString shutterSpeed;
    QString aperture;
    QString iso;
    QString exposureCompensation;

    // All four keys are required.
    static CameraSettings decode(Corvane::DescriptorDecoding& decoding);
    void encode(Corvane::DescriptorEncoding& encoding) const;

    friend bool operator==(const CameraSettings&, const CameraSettings&) = default;
};

size_t qHash(const CameraSettings& settings, size_t seed = 0);

} // namespace CaptureOne

template <>
struct TessExtensions::Codable<CaptureOne::CameraSettings> {
    static QVariant encode(const CaptureOne::CameraSettings& settings);
    static CaptureOne::CameraSettings decode(const QVariant& tree);
};
