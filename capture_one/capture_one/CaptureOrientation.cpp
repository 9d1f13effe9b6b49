/*
 * Maps each capture orientation to its raw value in degrees, with -1 for auto_, and converts
 * integers and text back. The lenient conversions fall back to auto_ when no case matches.
 */
#include "capture_one/capture_one/CaptureOrientation.h"

namespace CaptureOne {

namespace {

// Order auto_, 0, 90, 270, 180, as declared; raw-value lookups in both directions go through this
// table.
constexpr std::array<std::pair<CaptureOrientation, qint64>, 5> orientations{{
    {CaptureOrientation::auto_, -1},
    {CaptureOrientation::degree0, 0},
    {CaptureOrientation::degree90, 90},
    {CaptureOrientation::degree270, 270},
    {CaptureOrientation::degree180, 180},
}};

} // namespace

const std::array<CaptureOrientation, 5>& allCaptureOrientations() {
    static const std::array<CaptureOrientation, 5> cases{
        CaptureOrientation::auto_, CaptureOrientation::degree0, CaptureOrientation::degree90,
        CaptureOrientation::degree270, CaptureOrientation::degree180};
    return cases;
}

qint64 rawValue(CaptureOrientation orientation) {
    return Detail::rawValueIn(orientations, orientation);
}

std::optional<CaptureOrientation> captureOrientationFromRawValue(qint64 rawValue) {
    return Detail::caseIn(orientations, rawValue);
}

// Never fails: 45 finds no case and gives auto_, as -1 does.
CaptureOrientation captureOrientationFromInteger(qint64 value) {
    const auto orientation = captureOrientationFromRawValue(value);
    return orientation.value_or(CaptureOrientation::auto_);
}

CaptureOrientation captureOrientationFromText(const QString& text) {
    // Only exact decimal text matches: "90" gives degree90, while " 90", "090" or "-1" fall
    // through to auto_.
    for (const auto& [orientation, raw] : orientations) {
        if (orientation != CaptureOrientation::auto_ && text == QString::number(raw)) {
            return orientation;
        }
    }
    return CaptureOrientation::auto_;
}

// auto_ prints "auto" instead of its raw value -1; degree270 prints "270".
QString description(CaptureOrientation orientation) {
    return orientation == CaptureOrientation::auto_ ? QStringLiteral("auto")
                                                    : QString::number(rawValue(orientation));
}

} // namespace CaptureOne
