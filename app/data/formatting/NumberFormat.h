#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace Tessery {

// A count in the locale's integer format, with its grouping separators ("1,234").
QString formatCount(std::int64_t count, const QLocale& locale = QLocale());

// A fraction (0.4) in the locale's percent format with exactly one fraction digit:
// "40.0%" in English, "40,0 %" in German.
QString formatPercent(double fraction, const QLocale& locale = QLocale());

} // namespace Tessery
