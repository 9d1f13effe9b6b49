#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QString>
#include <array>
#include <optional>

namespace CaptureOne {

// The Capture One versions the system knows. The raw value is the application's
// internal major version, the version number its marketing number.
enum class CaptureOneVersion { v11, v12, v20, v21, v22, v23 };

const std::array<CaptureOneVersion, 6>& allCaptureOneVersions();

QString rawValue(CaptureOneVersion version);
// None for any text that is not one of the six raw values.
std::optional<CaptureOneVersion> captureOneVersionFromRawValue(const QString& rawValue);

QString versionNumber(CaptureOneVersion version);
// The bundle identifier's prefix followed by the raw value ("com.captureone.captureone13").
QString bundleIdentifier(CaptureOneVersion version);
// "Capture One 20"
QString description(CaptureOneVersion version);
// "CaptureOne20Actions"
QString scriptName(CaptureOneVersion version);

} // namespace CaptureOne

template <>
struct Corvane::RawValueTraits<CaptureOne::CaptureOneVersion> {
    using RawValue = QString;
    static constexpr const char* typeName = "CaptureOneVersion";
    static QString rawValue(CaptureOne::CaptureOneVersion version) { return CaptureOne::rawValue(version); }
    static std::optional<CaptureOne::CaptureOneVersion> fromRawValue(const QString& raw) {
        return CaptureOne::captureOneVersionFromRawValue(raw);
    }
};
