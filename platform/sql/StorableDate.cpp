/*
 * Checks validity, then the year in UTC: 0001-01-01 00:30 at UTC+1 is year 0 in UTC, so it gives
 * false.
 */
#include "platform/sql/StorableDate.h"

namespace Platform::Sql {

bool isStorableDate(const QDateTime& date) {
    if (!date.isValid()) {
        return false;
    }
    const int year = date.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

} // namespace Platform::Sql
