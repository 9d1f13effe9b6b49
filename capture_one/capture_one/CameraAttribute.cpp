/*
 * Maps each camera attribute to Capture One's name for it through one table, which both directions
 * read. A pair added to the table is therefore both written and accepted.
 */
#include "capture_one/capture_one/CameraAttribute.h"

namespace CaptureOne {

namespace {

constexpr std::array<std::pair<CameraAttribute, QLatin1String>, 4> rawValues{{
    {CameraAttribute::iso, QLatin1String("ISO")},
    {CameraAttribute::shutterSpeed, QLatin1String("Shutter Speed")},
    {CameraAttribute::aperture, QLatin1String("Aperture")},
    {CameraAttribute::exposureCompensation, QLatin1String("Exposure Compensation")},
}};

} // namespace

// The four cases in declaration order, built once on the first call as a function-local static and
// returned by reference.
const std::array<CameraAttribute, 4>& allCameraAttributes() {
    static const std::array<CameraAttribute, 4> cases{CameraAttribute::iso, CameraAttribute::shutterSpeed,
                                                      CameraAttribute::aperture,
                                                      CameraAttribute::exposureCompensation};
    return cases;
}

QString rawValue(CameraAttribute attribute) {
    // Looks the attribute up in the same table that decoding searches, so the two directions
    // cannot disagree.
    return Detail::rawValueIn(rawValues, attribute);
}

std::optional<CameraAttribute> cameraAttributeFromRawValue(const QString& rawValue) {
    // Text missing from the table gives none instead of an error; callers decide whether that is a
    // failure.
    return Detail::caseIn(rawValues, rawValue);
}

} // namespace CaptureOne
