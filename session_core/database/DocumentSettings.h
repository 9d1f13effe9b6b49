#pragma once

#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/Record.h"
#include "platform/sql/Row.h"
#include "session_core/database/NestingMode.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace Platform::Sql {
class Database;
}

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Keelstone {

// The one settings row (id 1) of a document. The two folders are stored as
// bookmarks relative to a base folder (the folder holding the document file) and
// resolved into URLs each time the settings load; the URLs are never stored.
struct DocumentSettings {
    static inline const QString databaseTableName = QStringLiteral("documentSettings");

    // Column names for requests that update single columns. The two path columns
    // exist only in documents that have not passed v4.
    struct Columns {
        static inline const QString captureFolderPath = QStringLiteral("captureFolderPath");
        static inline const QString outputFolderPath = QStringLiteral("outputFolderPath");
        static inline const QString testFolderName = QStringLiteral("testFolderName");
        static inline const QString autoMetadataImport = QStringLiteral("autoMetadataImport");
        static inline const QString documentID = QStringLiteral("documentID");
        static inline const QString sidebarNestingMode = QStringLiteral("sidebarNestingMode");
    };

    // A folder field, for setFolder: &DocumentSettings::captureFolder or
    // &DocumentSettings::outputFolder.
    using FolderField = std::optional<QUrl> DocumentSettings::*;

    std::int64_t id = 1;
    QUuid documentID = QUuid::createUuid();
    std::optional<QByteArray> captureFolderBookmark;
    std::optional<QByteArray> outputFolderBookmark;
    std::optional<QString> testFolderName;
    bool autoMetadataImport = true;
    NestingMode sidebarNestingMode = NestingMode::none;
    std::optional<QUrl> captureFolder;
    std::optional<QUrl> outputFolder;
    // Why the capture folder's bookmark found nothing the last time it was resolved:
    // the path tried and the error (ENOENT when nothing is there). Never stored.
    struct UnresolvedFolder {
        QString path;
        int code = 0;
        friend bool operator==(const UnresolvedFolder&, const UnresolvedFolder&) = default;
    };
    std::optional<UnresolvedFolder> captureFolderUnresolved;

    bool hasCaptureFolder() const { return captureFolderBookmark.has_value(); }
    bool hasOutputFolder() const { return outputFolderBookmark.has_value(); }

    // The stored settings with their folders resolved against `base`. Never fails:
    // settings that cannot be read give new settings, and a bookmark that does not
    // resolve leaves only its folder absent (the stored bookmarks stay as they are).
    static DocumentSettings find(Platform::Sql::ReadOnlyDatabase db, const std::optional<QUrl>& base);
    // The stored settings, folders unresolved, or new settings (never stored).
    static DocumentSettings fetchOrDefault(Platform::Sql::ReadOnlyDatabase db);

    // Sets each folder from its bookmark; a folder whose bookmark does not resolve
    // becomes absent. Throws the error of the first bookmark that did not resolve,
    // after trying both.
    void resolveBookmarks(const std::optional<QUrl>& base);
    // Replaces each bookmark by one made from its folder; an absent folder, or one
    // whose bookmark cannot be made, keeps its bookmark. With `keepMissing`, a folder
    // that does not exist (yet) still gets a bookmark, which resolves once it is back.
    void createBookmarks(const std::optional<QUrl>& base, bool keepMissing = false);
    // Takes the folders from the path columns of a document before v4 and makes
    // their bookmarks, also for folders missing now: the path columns go with the
    // migration, so the bookmark is all that is left of them. Stores nothing. Throws
    // the database's error.
    void migratePathsToBookmarks(const QUrl& base, Platform::Sql::Database& db);

    // Sets a folder and stores the settings in one write: loads them with `base`,
    // sets the field, makes both bookmarks relative to `base` and saves.
    static void setFolder(FolderField field, const std::optional<QUrl>& folder,
                          const std::optional<QUrl>& base, Platform::Sql::DatabaseQueue& database);
    // The same on this value only.
    void setFolder(FolderField field, const std::optional<QUrl>& folder, const std::optional<QUrl>& base);

    // Stores this value as the settings row (update, or insert when missing).
    void save(Platform::Sql::Database& db);

    // Before an update by key: makes sure the row exists, inserting new settings
    // when it does not.
    void willUpdate(Platform::Sql::Database& db, const QSet<QString>& columns) const;

    static DocumentSettings fromRow(const Platform::Sql::Row& row);
    void encode(Platform::Sql::PersistenceContainer& container) const;

    friend bool operator==(const DocumentSettings&, const DocumentSettings&) = default;
};

} // namespace Keelstone
