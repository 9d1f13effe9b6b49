#pragma once

#include "capture_one/capture_one/CameraAction.h"
#include "capture_one/corvane/DescriptorDecoder.h"
#include "capture_one/corvane/DescriptorEncoder.h"

#include <QString>

namespace CaptureOne {

// A camera action with the value a reset returns the setting to (unused by
// increment and decrement).
struct CameraSetting {
    CameraAction action = CameraAction::reset;
    QString defaultValue;

    // A record with the keys "action" (its raw value) and "defaultValue", both required.
    static CameraSetting decode(Corvane::DescriptorDecoding& decoding);
    void encode(Corvane::DescriptorEncoding& encoding) const;

    friend bool operator==(const CameraSetting&, const CameraSetting&) = default;
};

size_t qHash(const CameraSetting& setting, size_t seed = 0);

} // namespace CaptureOne

template <>
struct TessExtensions::Codable<CaptureOne::CameraSetting> {
    static QVariant encode(const CaptureOne::CameraSetting& setting);
    static CaptureOne::CameraSetting decode(const QVariant& tree);
};
