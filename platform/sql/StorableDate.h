#pragma once

#include <QDateTime>

namespace Platform::Sql {

// Whether a date is one a document holds: valid, and in the years 1 to 9999 in UTC, all
// that the stored form's four digits of year hold. What reads a date from outside (a
// sidecar's number of seconds) keeps any other as unknown, a DatabaseValue stores it as
// NULL, and a document's open reads no other: one rule for what is written and what is
// read back.
bool isStorableDate(const QDateTime& date);

} // namespace Platform::Sql
