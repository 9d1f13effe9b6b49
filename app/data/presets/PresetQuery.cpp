/*
 * Fetches the presets of one kind from tokenPreset, sorted by name under the localized standard
 * collation, and observes that query on a queue through the shared observe helper.
 */
#include "app/data/presets/PresetQuery.h"

namespace Tessery {

using namespace Platform::Sql;

std::vector<TokenPreset> TokenPreset::PresetQuery::fetch(ReadOnlyDatabase db) const {
    // The kind is bound as its raw value, the text createPreset stores.
    return fetchAll<TokenPreset>(
        db,
        QStringLiteral("SELECT * FROM tokenPreset WHERE kind = ? ORDER BY name COLLATE %1 ASC")
            .arg(quoteIdentifier(localizedStandardCollation)),
        {rawValue(kind)});
}

DatabaseCancellable
TokenPreset::PresetQuery::observe(DatabaseQueue& queue,
                                  std::function<void(const std::vector<TokenPreset>&)> onChange,
                                  std::function<void(std::exception_ptr)> onError) const {
    return Tessery::observe(*this, queue, std::move(onChange), std::move(onError));
}

} // namespace Tessery
