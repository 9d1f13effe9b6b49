/*
 * Stores and reads the single countedFolder row, fixed at id 1, keeping the folder in the form
 * WatchGap::folderKey() gives it.
 */
#include "session_core/database/CountedFolder.h"

#include "session_core/database/WatchGap.h"

namespace Keelstone {

bool CountedFolder::is(const QUrl& other) const {
    // The argument goes through the same folderKey() that set() stores, so both sides are compared
    // in one form.
    return folder == WatchGap::folderKey(other);
}

std::optional<CountedFolder> CountedFolder::find(Platform::Sql::Database& db) {
    const std::optional<Platform::Sql::Row> row =
        db.fetchOne(QStringLiteral("SELECT folder, fileSystem FROM countedFolder WHERE id = 1"));
    if (!row) {
        return std::nullopt;
    }
    return CountedFolder{row->get<QString>(0), row->get<std::optional<QString>>(1)};
}

void CountedFolder::set(Platform::Sql::Database& db, const QUrl& folder,
                        const std::optional<QString>& fileSystem) {
    // OR REPLACE on id 1 overwrites the previous row, so a second call replaces the first instead
    // of adding a row.
    db.execute(
        QStringLiteral("INSERT OR REPLACE INTO countedFolder (id, folder, fileSystem) VALUES (1, ?, ?)"),
        {WatchGap::folderKey(folder), fileSystem});
}

} // namespace Keelstone
