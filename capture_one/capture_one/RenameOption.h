#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QString>
#include <array>
#include <optional>

namespace CaptureOne {

// What a batch rename does with the capture counter; sent as the text of its raw
// value (`captureCounter` as "capture").
enum class RenameOption { reset, captureCounter, none };

const std::array<RenameOption, 3>& allRenameOptions();

QString rawValue(RenameOption option);
std::optional<RenameOption> renameOptionFromRawValue(const QString& rawValue);

} // namespace CaptureOne

template <>
struct Corvane::RawValueTraits<CaptureOne::RenameOption> {
    using RawValue = QString;
    static constexpr const char* typeName = "RenameOption";
    static QString rawValue(CaptureOne::RenameOption value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::RenameOption> fromRawValue(const QString& raw) {
        return CaptureOne::renameOptionFromRawValue(raw);
    }
};
