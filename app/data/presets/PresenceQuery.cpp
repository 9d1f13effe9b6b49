#include "app/data/presets/PresenceQuery.h"

namespace Tessery {

using namespace Platform::Sql;

std::optional<TokenPreset> TokenPreset::PresenceQuery::fetch(ReadOnlyDatabase db) const {
    // Read the table even without an id, so that the observation still watches it.
    return fetchOne<TokenPreset>(db, QStringLiteral("SELECT * FROM tokenPreset WHERE id = ?"),
                                 {presetID ? DatabaseValue(*presetID) : DatabaseValue()});
}

DatabaseCancellable
TokenPreset::PresenceQuery::observe(DatabaseQueue& queue,
                                    std::function<void(const std::optional<TokenPreset>&)> onChange,
                                    std::function<void(std::exception_ptr)> onError) const {
    return Tessery::observe(*this, queue, std::move(onChange), std::move(onError));
}

} // namespace Tessery
