/*
 * Loads and stores the expanded state of sidebar groups by path. saveState reads the current row
 * through fetch and changes only its state before saving it back, so a stored row keeps its id and
 * mode. A path with no row starts from the unsaved default that fetch returns.
 */
#include "session_core/database/SidebarGroupState.h"

#include "platform/sql/RecordWrites.h"

namespace Keelstone {

using namespace Platform::Sql;

SidebarGroupState::SidebarGroupState(QString groupPath, bool state, NestingMode mode)
    : groupPath(std::move(groupPath))
    , state(state)
    , mode(mode) {}

SidebarGroupState SidebarGroupState::fetch(const QString& groupPath, Database& db) {
    // The lowest id, should several rows share the path.
    if (auto stored = Platform::Sql::fetchOne<SidebarGroupState>(
            db, QStringLiteral("SELECT * FROM sidebarGroupState WHERE groupPath = ? ORDER BY id LIMIT 1"),
            {groupPath})) {
        return std::move(*stored);
    }
    // This default is not written here; only saveState stores it.
    return {groupPath, true, NestingMode::none};
}

void SidebarGroupState::saveState(bool state, const QString& groupPath, Database& db) {
    SidebarGroupState stored = fetch(groupPath, db);
    stored.state = state;
    save(db, stored);
}

SidebarGroupState SidebarGroupState::fromRow(const Row& row) {
    SidebarGroupState value;
    value.id = row.get<std::optional<std::int64_t>>(u"id");
    value.groupPath = row.get<QString>(u"groupPath");
    value.state = row.get<bool>(u"state");
    const auto raw = row.get<std::int64_t>(u"mode");
    const auto mode = nestingMode(raw);
    // A raw mode that no NestingMode matches is refused rather than read as none; the
    // unreadable-column check counts such rows through this error.
    if (!mode) {
        throw RowDecodingError(Columns::mode, QStringLiteral("%1 is no NestingMode").arg(raw));
    }
    value.mode = *mode;
    return value;
}

void SidebarGroupState::encode(PersistenceContainer& container) const {
    container.set(Columns::id, id);
    container.set(Columns::groupPath, groupPath);
    container.set(Columns::state, state);
    container.set(Columns::mode, rawValue(mode));
}

} // namespace Keelstone
