#include "session_core/database/WatchGap.h"

#include "platform/sql/DatabaseValue.h"

#include <QDir>
#include <QTimeZone>

namespace Keelstone {

namespace {

// The stored moment: the form this application writes, or ISO 8601 with a zone ("Z",
// "+01:00") as another tool may write it; anything else is the beginning.
QDateTime readMoment(const Platform::Sql::DatabaseValue& value) {
    if (const auto* text = std::get_if<QString>(&value.storage())) {
        if (const std::optional<QDateTime> stored = Platform::Sql::toDateTime(value)) {
            return *stored;
        }
        const QDateTime zoned = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
        if (zoned.isValid()) {
            return zoned.toUTC();
        }
    }
    return WatchGap::beginning();
}

std::optional<QDateTime> storedMoment(Platform::Sql::Database& db, const QString& folder) {
    const std::optional<Platform::Sql::Row> row =
        db.fetchOne(QStringLiteral("SELECT since FROM watchGap WHERE folder = ?"), {folder});
    if (!row) {
        return std::nullopt;
    }
    return readMoment(row->value(0));
}

} // namespace

QString WatchGap::folderKey(const QUrl& folder) {
    return QDir::cleanPath(folder.toLocalFile());
}

QDateTime WatchGap::beginning() {
    return QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
}

void WatchGap::note(Platform::Sql::Database& db, const QUrl& folder, const QDateTime& since) {
    const QString key = folderKey(folder);
    const std::optional<QDateTime> earlier = storedMoment(db, key);
    // Written again in this application's form, so that the next read needs no guess.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO watchGap (folder, since) VALUES (?, ?)"),
               {key, earlier && *earlier < since ? *earlier : since});
}

std::optional<QDateTime> WatchGap::find(Platform::Sql::Database& db, const QUrl& folder) {
    return storedMoment(db, folderKey(folder));
}

void WatchGap::close(Platform::Sql::Database& db, const QUrl& folder, const QDateTime& since) {
    const QString key = folderKey(folder);
    const std::optional<QDateTime> noted = storedMoment(db, key);
    if (noted && *noted >= since) {
        db.execute(QStringLiteral("DELETE FROM watchGap WHERE folder = ?"), {key});
    }
}

} // namespace Keelstone
