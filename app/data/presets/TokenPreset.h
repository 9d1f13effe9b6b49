#pragma once

#include "app/data/presets/PresetKind.h"
#include "platform/sql/Record.h"
#include "platform/sql/Row.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace Platform::Sql {
class Database;
}

namespace Tessery {

// A user preset: a named pattern string for capture or output patterns, one row of
// the preset store's table `tokenPreset`.
struct TokenPreset {
    static inline const QString databaseTableName = QStringLiteral("tokenPreset");

    // Observed queries on the preset store (PresetQuery.h, PresenceQuery.h).
    struct PresetQuery;
    struct PresenceQuery;

    struct Columns {
        static inline const QString id = QStringLiteral("id");
        static inline const QString name = QStringLiteral("name");
        static inline const QString kind = QStringLiteral("kind");
        static inline const QString pattern = QStringLiteral("pattern");
    };

    // Absent for a preset that was never stored.
    std::optional<std::int64_t> id;
    QString name;
    PresetKind kind = PresetKind::capture;
    // Token syntax, stored and returned unchanged.
    QString pattern;

    // Requires non-null `name`, `kind` and `pattern` and a known kind; any other
    // row throws RowDecodingError, so the whole fetch that reads it fails.
    static TokenPreset fromRow(const Platform::Sql::Row& row);
    void encode(Platform::Sql::PersistenceContainer& container) const;
    void didInsert(std::int64_t rowID) { id = rowID; }

    // A name no preset of either kind holds yet, made from `base`; inside the
    // transaction that inserts the preset.
    static QString uniqueName(const QString& base, Platform::Sql::Database& db);

    friend bool operator==(const TokenPreset&, const TokenPreset&) = default;
};

} // namespace Tessery
