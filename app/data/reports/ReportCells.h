#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace Tessery {

// The cell texts shared by the reports, in the user's current locale.

// The decimal integer without grouping separators.
QString integerCell(std::int64_t value, const QLocale& locale = QLocale());
// The byte count as file browsers write it, zero spelled out.
QString sizeCell(std::int64_t byteCount, const QLocale& locale = QLocale());

} // namespace Tessery
