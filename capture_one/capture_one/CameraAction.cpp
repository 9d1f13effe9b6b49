#include "capture_one/capture_one/CameraAction.h"

namespace CaptureOne {

namespace {

constexpr std::array<std::pair<CameraAction, QLatin1String>, 3> rawValues{{
    {CameraAction::reset, QLatin1String("reset")},
    {CameraAction::increment, QLatin1String("increment")},
    {CameraAction::decrement, QLatin1String("decrement")},
}};

} // namespace

const std::array<CameraAction, 3>& allCameraActions() {
    static const std::array<CameraAction, 3> cases{CameraAction::reset, CameraAction::increment,
                                                   CameraAction::decrement};
    return cases;
}

QString rawValue(CameraAction action) {
    return Detail::rawValueIn(rawValues, action);
}

std::optional<CameraAction> cameraActionFromRawValue(const QString& rawValue) {
    return Detail::caseIn(rawValues, rawValue);
}

} // namespace CaptureOne
