#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace Tessery {

// A byte count as file browsers write it: decimal multiples (1 KB = 1,000 bytes),
// the largest unit that keeps the number below 1,000, no fraction digits for
// bytes and KB, one for MB and two from GB upward (trailing zeros dropped), and
// zero spelled out ("Zero bytes"). Digits and separators follow `locale`.
QString formatByteCount(std::int64_t byteCount, const QLocale& locale = QLocale());

} // namespace Tessery
