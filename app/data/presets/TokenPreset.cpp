/*
 * Maps a preset between a store row and its fields, and finds a free name for a new one. fromRow
 * and encode use the same names from Columns.
 */
#include "app/data/presets/TokenPreset.h"

#include "app/data/editing/UniqueName.h"

namespace Tessery {

using namespace Platform::Sql;

TokenPreset TokenPreset::fromRow(const Row& row) {
    TokenPreset preset;
    preset.id = row.get<std::optional<std::int64_t>>(Columns::id);
    preset.name = row.get<QString>(Columns::name);
    const auto kindText = row.get<QString>(Columns::kind);
    const auto kind = presetKind(kindText);
    // An unknown kind fails the row. For example, kind "draft" in row 7 gives "'draft' is no
    // preset kind (row 7)", and a row without an id shows "?".
    if (!kind) {
        const QString rowText = preset.id ? QString::number(*preset.id) : QStringLiteral("?");
        throw RowDecodingError(Columns::kind,
                               QStringLiteral("'%1' is no preset kind (row %2)").arg(kindText, rowText));
    }
    preset.kind = *kind;
    preset.pattern = row.get<QString>(Columns::pattern);
    return preset;
}

void TokenPreset::encode(PersistenceContainer& container) const {
    container.set(Columns::id, id);
    container.set(Columns::name, name);
    container.set(Columns::kind, rawValue(kind));
    container.set(Columns::pattern, pattern);
}

QString TokenPreset::uniqueName(const QString& base, Database& db) {
    // The name column is checked over the whole table with no kind filter.
    return Tessery::uniqueName(base, db, databaseTableName, Columns::name);
}

} // namespace Tessery
