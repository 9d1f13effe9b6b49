/*
 * Reads and writes the shotURL rows, one per shot id, holding a shot's folder and whether it
 * exists. Every path passes through folderText before it is stored or compared, so a lookup by
 * folder finds a row whatever URL form the caller used.
 */
#include "session_core/database/ShotURL.h"

#include "platform/sql/Database.h"

namespace Keelstone {

using namespace Platform::Sql;

ShotURLRequest::ShotURLRequest()
    : QueryRequest(ShotURL::databaseTableName) {}

ShotURLRequest ShotURLRequest::filterPath(const QUrl& url) const {
    return filter(qualified(ShotURL::Columns::path) + QStringLiteral(" = ?"), {ShotURL::folderText(url)});
}

ShotURL::ShotURL(std::int64_t shotlistID, QUrl path, bool pathExists)
    : shotlistID(shotlistID)
    , path(std::move(path))
    , pathExists(pathExists) {}

QString ShotURL::folderText(const QUrl& url) {
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

std::optional<ShotURL> ShotURL::find(std::optional<std::int64_t> shotID, ReadOnlyDatabase db) {
    return all()
        .filter(QStringLiteral("\"shotURL\".\"shotlistID\" = ?"), {DatabaseValue(shotID)})
        .fetchOne(db);
}

std::optional<ShotURL> ShotURL::find(const QUrl& path, ReadOnlyDatabase db) {
    return all().filterPath(path).fetchOne(db);
}

void ShotURL::setPathExists(std::int64_t shotID, bool exists, Database& db) {
    db.execute(QStringLiteral("UPDATE shotURL SET pathExists = ? WHERE shotlistID = ?"), {exists, shotID});
}

// OR REPLACE on the shotlistID key overwrites the shot's earlier row; the path takes the same
// folderText form that encode writes.
void ShotURL::save(Database& db) const {
    db.execute(
        QStringLiteral("INSERT OR REPLACE INTO shotURL (shotlistID, path, pathExists) VALUES (?, ?, ?)"),
        {shotlistID, folderText(path), pathExists});
}

void ShotURL::remove(std::int64_t shotID, Database& db) {
    db.execute(QStringLiteral("DELETE FROM shotURL WHERE shotlistID = ?"), {shotID});
}

ShotURL ShotURL::fromRow(const Row& row) {
    ShotURL shotURL;
    shotURL.shotlistID = row.get<std::int64_t>(u"shotlistID");
    shotURL.path = QUrl(row.get<QString>(u"path"), QUrl::StrictMode);
    // The path is parsed strictly from the stored text, the form folderText wrote.
    shotURL.pathExists = row.get<bool>(u"pathExists");
    return shotURL;
}

void ShotURL::encode(PersistenceContainer& container) const {
    container.set(Columns::shotListID, shotlistID);
    // The one stored form, so that a lookup by folder finds rows from every writer.
    container.set(Columns::path, folderText(path));
    container.set(Columns::pathExists, pathExists);
}

} // namespace Keelstone
