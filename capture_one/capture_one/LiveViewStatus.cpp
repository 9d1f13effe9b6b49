/*
 * Maps each live view status to its script word and to Capture One's four-character code through
 * two fixed tables, each searched in turn by the Detail helpers; a status's description is derived
 * from its word.
 */
#include "capture_one/capture_one/LiveViewStatus.h"

namespace CaptureOne {

namespace {

using Platform::fourCharCode;

// Each of the three statuses has one row in each table, so rawValueIn never falls back to an empty
// value, and a lookup by word is case-sensitive and finds at most one status.
constexpr std::array<std::pair<LiveViewStatus, QLatin1String>, 3> rawValues{{
    {LiveViewStatus::closed, QLatin1String("closed")},
    {LiveViewStatus::paused, QLatin1String("paused")},
    {LiveViewStatus::running, QLatin1String("running")},
}};

constexpr std::array<std::pair<LiveViewStatus, Platform::FourCharCode>, 3> codes{{
    {LiveViewStatus::closed, fourCharCode("CLof")},
    {LiveViewStatus::paused, fourCharCode("CLpa")},
    {LiveViewStatus::running, fourCharCode("CLon")},
}};

} // namespace

const std::array<LiveViewStatus, 3>& allLiveViewStatuses() {
    static const std::array<LiveViewStatus, 3> cases{LiveViewStatus::closed, LiveViewStatus::paused,
                                                     LiveViewStatus::running};
    return cases;
}

QString rawValue(LiveViewStatus status) {
    return Detail::rawValueIn(rawValues, status);
}

std::optional<LiveViewStatus> liveViewStatusFromRawValue(const QString& rawValue) {
    return Detail::caseIn(rawValues, rawValue);
}

Platform::FourCharCode code(LiveViewStatus status) {
    return Detail::rawValueIn(codes, status);
}

std::optional<LiveViewStatus> liveViewStatusFromCode(Platform::FourCharCode code) {
    return Detail::caseIn(codes, code);
}

QString description(LiveViewStatus status) {
    const QString raw = rawValue(status);
    return raw.left(1).toUpper() + raw.mid(1);
}

} // namespace CaptureOne
