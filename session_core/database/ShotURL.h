#pragma once

#include "platform/sql/Record.h"
#include "session_core/database/QueryRequest.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace Keelstone {

struct ShotURL;

// A request of shot-folder cache rows.
class ShotURLRequest : public QueryRequest<ShotURLRequest, ShotURL> {
public:
    ShotURLRequest();

    // The row of the folder at `url`'s path, compared as the exact text of its
    // folder URL (trailing "/"), as rows store it.
    ShotURLRequest filterPath(const QUrl& url) const;
};

// The folder of one shot inside the capture folder and whether it existed when
// worked out: a row of the connection's temporary table shotURL, one per shot.
struct ShotURL {
    static inline const QString databaseTableName = QStringLiteral("shotURL");
    // Writing the row of a shot that has one replaces it.
    static inline const QString databasePrimaryKey = QStringLiteral("shotlistID");

    struct Columns {
        static inline const QString shotListID = QStringLiteral("shotlistID");
        static inline const QString path = QStringLiteral("path");
        static inline const QString pathExists = QStringLiteral("pathExists");
    };

    std::int64_t shotlistID = 0;
    // Stored as the URL's encoded text ("file:///Shoot/Shot%201/").
    QUrl path;
    bool pathExists = false;

    ShotURL() = default;
    ShotURL(std::int64_t shotlistID, QUrl path, bool pathExists);

    // The text a folder is stored and looked up as: the file URL of its path with a
    // trailing "/".
    static QString folderText(const QUrl& url);

    static ShotURLRequest all() { return {}; }

    // The row of the shot; none without an id or a row.
    static std::optional<ShotURL> find(std::optional<std::int64_t> shotID,
                                       Platform::Sql::ReadOnlyDatabase db);
    // The row of the folder (see ShotURLRequest::filterPath).
    static std::optional<ShotURL> find(const QUrl& path, Platform::Sql::ReadOnlyDatabase db);
    // Records whether the shot's folder exists now; nothing without a row.
    static void setPathExists(std::int64_t shotID, bool exists, Platform::Sql::Database& db);
    // Stores the row, replacing the shot's row if it has one.
    void save(Platform::Sql::Database& db) const;
    // Removes the shot's row, if any.
    static void remove(std::int64_t shotID, Platform::Sql::Database& db);

    static ShotURL fromRow(const Platform::Sql::Row& row);
    void encode(Platform::Sql::PersistenceContainer& container) const;

    friend bool operator==(const ShotURL&, const ShotURL&) = default;
};

} // namespace Keelstone
