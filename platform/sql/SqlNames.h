#pragma once

#include <QString>

namespace Platform::Sql {

// The name of the localized standard collation registered on every connection:
// numeric, case-insensitive, ties broken by code point.
inline const QString localizedStandardCollation = QStringLiteral("localizedStandardCompare");

// The identifier in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString& identifier);

} // namespace Platform::Sql
