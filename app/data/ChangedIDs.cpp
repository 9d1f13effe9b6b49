/*
 * Collects the integer ids that a changed row's column held before and after the change; absent or
 * non-integer values add nothing.
 */
#include "app/data/ChangedIDs.h"

namespace Tessery {

void addReferencedIDs(const Platform::Sql::RowChange& change, const QString& column,
                      QSet<std::int64_t>& ids) {
    for (const auto& value : {change.valueBefore(column), change.valueAfter(column)}) {
        if (!value) {
            continue;
        }
        if (const auto* id = std::get_if<std::int64_t>(&value->storage())) {
            ids << *id;
        }
    }
}

} // namespace Tessery
