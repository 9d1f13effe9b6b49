/*
 * Maps each rename option to the word a script sends, by searching one table of three rows in
 * turn.
 */
#include "capture_one/capture_one/RenameOption.h"

namespace CaptureOne {

namespace {

// The word differs from the enumerator's name only for captureCounter; lookups by word are exact,
// so "Capture" finds nothing.
constexpr std::array<std::pair<RenameOption, QLatin1String>, 3> rawValues{{
    {RenameOption::reset, QLatin1String("reset")},
    {RenameOption::captureCounter, QLatin1String("capture")},
    {RenameOption::none, QLatin1String("none")},
}};

} // namespace

const std::array<RenameOption, 3>& allRenameOptions() {
    static const std::array<RenameOption, 3> cases{RenameOption::reset, RenameOption::captureCounter,
                                                   RenameOption::none};
    return cases;
}

QString rawValue(RenameOption option) {
    return Detail::rawValueIn(rawValues, option);
}

std::optional<RenameOption> renameOptionFromRawValue(const QString& rawValue) {
    return Detail::caseIn(rawValues, rawValue);
}

} // namespace CaptureOne
