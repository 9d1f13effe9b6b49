/*
 * Declares the three camera actions, their two-way mapping to raw-value text, a hash taken over
 * that text, and the traits that let the generic raw-value coding read and write them.
 */
#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QString>
#include <array>
#include <optional>

namespace CaptureOne {

// What to do with a camera setting. Travels as the text of its raw value.
enum class CameraAction { reset, increment, decrement };

const std::array<CameraAction, 3>& allCameraActions();

QString rawValue(CameraAction action);
std::optional<CameraAction> cameraActionFromRawValue(const QString& rawValue);

// Hashing the raw-value text keeps the hash consistent with the text coding, so equal actions
// always hash alike.
inline size_t qHash(CameraAction action, size_t seed = 0) {
    return ::qHash(rawValue(action), seed);
}

} // namespace CaptureOne

template <>
struct Corvane::RawValueTraits<CaptureOne::CameraAction> {
    using RawValue = QString;
    static constexpr const char* typeName = "CameraAction";
    static QString rawValue(CaptureOne::CameraAction value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::CameraAction> fromRawValue(const QString& raw) {
        return CaptureOne::cameraActionFromRawValue(raw);
    }
};
