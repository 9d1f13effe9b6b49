#pragma once

#include "platform/sql/Database.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Keelstone {

// The folder the document's capture files were counted from, and the file system (the
// disk) they were counted on: only that folder, on that disk, is compared with them.
// A folder chosen anew is watched from then on; Index Capture Folder counts it, and
// then it is the one. The one row of table countedFolder, kept with the document.
struct CountedFolder {
    static inline const QString databaseTableName = QStringLiteral("countedFolder");

    QString folder; // as WatchGap::folderKey()
    // Platform::FileSystemIdentity::text(); none when not known (counted before it was kept).
    std::optional<QString> fileSystem;

    // Whether `folder` is the counted one.
    bool is(const QUrl& folder) const;

    static std::optional<CountedFolder> find(Platform::Sql::Database& db);
    static void set(Platform::Sql::Database& db, const QUrl& folder,
                    const std::optional<QString>& fileSystem);
};

} // namespace Keelstone
