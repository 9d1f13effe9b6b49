#include "session_core/database/WatchGap.h"

#include <QDir>

namespace Keelstone {

QString WatchGap::folderKey(const QUrl& folder) {
    return QDir::cleanPath(folder.toLocalFile());
}

void WatchGap::note(Platform::Sql::Database& db, const QUrl& folder, const QDateTime& since) {
    // Dates are UTC text of one width: ordered as text, ordered in time.
    db.execute(QStringLiteral("INSERT INTO watchGap (folder, since) VALUES (?, ?) "
                              "ON CONFLICT (folder) DO UPDATE SET since = min(since, excluded.since)"),
               {folderKey(folder), since});
}

std::optional<QDateTime> WatchGap::find(Platform::Sql::Database& db, const QUrl& folder) {
    return db.fetchValue<QDateTime>(QStringLiteral("SELECT since FROM watchGap WHERE folder = ?"),
                                    {folderKey(folder)});
}

void WatchGap::close(Platform::Sql::Database& db, const QUrl& folder, const QDateTime& since) {
    db.execute(QStringLiteral("DELETE FROM watchGap WHERE folder = ? AND since >= ?"),
               {folderKey(folder), since});
}

} // namespace Keelstone
