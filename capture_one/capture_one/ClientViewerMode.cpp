/*
 * Gives each client viewer mode two forms, a case-name string and a four-character code, each
 * looked up by mode in a fixed table; only the string also maps back to a mode.
 */
#include "capture_one/capture_one/ClientViewerMode.h"

namespace CaptureOne {

namespace {

using Platform::fourCharCode;

// Case names, compared exactly with the text given to clientViewerModeFromRawValue.
constexpr std::array<std::pair<ClientViewerMode, QLatin1String>, 4> rawValues{{
    {ClientViewerMode::inactive, QLatin1String("inactive")},
    {ClientViewerMode::pin, QLatin1String("pin")},
    {ClientViewerMode::selection, QLatin1String("selection")},
    {ClientViewerMode::lastCapture, QLatin1String("lastCapture")},
}};

// The codes sent as enumerated values; the string names are never sent.
constexpr std::array<std::pair<ClientViewerMode, Platform::FourCharCode>, 4> codes{{
    {ClientViewerMode::inactive, fourCharCode("CVno")},
    {ClientViewerMode::pin, fourCharCode("CVpi")},
    {ClientViewerMode::selection, fourCharCode("CVse")},
    {ClientViewerMode::lastCapture, fourCharCode("CVca")},
}};

} // namespace

// Same order as both tables and the enum declaration.
const std::array<ClientViewerMode, 4>& allClientViewerModes() {
    static const std::array<ClientViewerMode, 4> cases{ClientViewerMode::inactive, ClientViewerMode::pin,
                                                       ClientViewerMode::selection,
                                                       ClientViewerMode::lastCapture};
    return cases;
}

QString rawValue(ClientViewerMode mode) {
    return Detail::rawValueIn(rawValues, mode);
}

std::optional<ClientViewerMode> clientViewerModeFromRawValue(const QString& rawValue) {
    return Detail::caseIn(rawValues, rawValue);
}

Platform::FourCharCode code(ClientViewerMode mode) {
    return Detail::rawValueIn(codes, mode);
}

} // namespace CaptureOne
