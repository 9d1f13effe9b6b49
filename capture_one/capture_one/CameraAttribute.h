#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QString>
#include <array>
#include <optional>

namespace CaptureOne {

// A tethered camera's exposure setting, by Capture One's name for it. Travels as the
// text of its raw value in both directions.
enum class CameraAttribute { iso, shutterSpeed, aperture, exposureCompensation };

const std::array<CameraAttribute, 4>& allCameraAttributes();

// "ISO", "Shutter Speed", "Aperture", "Exposure Compensation"
QString rawValue(CameraAttribute attribute);
// Exact text only ("shutterSpeed" and "iso" give none).
std::optional<CameraAttribute> cameraAttributeFromRawValue(const QString& rawValue);

inline size_t qHash(CameraAttribute attribute, size_t seed = 0) {
    return ::qHash(rawValue(attribute), seed);
}

} // namespace CaptureOne

template <>
struct Corvane::RawValueTraits<CaptureOne::CameraAttribute> {
    using RawValue = QString;
    static QString rawValue(CaptureOne::CameraAttribute value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::CameraAttribute> fromRawValue(const QString& raw) {
        return CaptureOne::cameraAttributeFromRawValue(raw);
    }
};
