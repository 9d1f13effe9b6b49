#pragma once

#include "platform/sql/Record.h"
#include "session_core/database/NestingMode.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace Keelstone {

// Whether the user left one group of the sidebar's tree expanded: a row of table
// sidebarGroupState, one per group path.
struct SidebarGroupState {
    static inline const QString databaseTableName = QStringLiteral("sidebarGroupState");

    struct Columns {
        static inline const QString id = QStringLiteral("id");
        static inline const QString groupPath = QStringLiteral("groupPath");
        static inline const QString state = QStringLiteral("state");
        static inline const QString mode = QStringLiteral("mode");
    };

    std::optional<std::int64_t> id;
    QString groupPath;
    // Expanded.
    bool state = true;
    NestingMode mode = NestingMode::none;

    SidebarGroupState() = default;
    SidebarGroupState(QString groupPath, bool state, NestingMode mode);

    // The stored state of the path (of whatever mode; the first stored), or a new
    // expanded one of mode none, not stored.
    static SidebarGroupState fetch(const QString& groupPath, Platform::Sql::Database& db);
    // Stores the state of the path: updates its row, or inserts one.
    static void saveState(bool state, const QString& groupPath, Platform::Sql::Database& db);

    // Throws RowDecodingError for a mode outside NestingMode.
    static SidebarGroupState fromRow(const Platform::Sql::Row& row);
    void encode(Platform::Sql::PersistenceContainer& container) const;

    friend bool operator==(const SidebarGroupState&, const SidebarGroupState&) = default;
};

} // namespace Keelstone
