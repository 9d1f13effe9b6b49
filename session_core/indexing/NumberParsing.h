#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

namespace Keelstone {

// An optional "+" or "-", then one or more ASCII digits and nothing else, within the
// signed 64-bit range.
std::optional<std::int64_t> parseDecimalInteger(QStringView text);

// The whole text as a finite number in the C locale (full stop, optional exponent);
// any white space around it, "inf", "nan" or a value out of range makes it fail.
std::optional<double> parseDecimalDouble(QStringView text);

} // namespace Keelstone
