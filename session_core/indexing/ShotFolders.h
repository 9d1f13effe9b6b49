#pragma once

#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "tokens/token_naming/TokenManager.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
}

namespace Keelstone {

// The folder of a shot inside the capture folder: the capture pattern rendered in
// plain text for the shot, without a capture file, less its last component (the file
// name). Built one folder name at a time under the capture folder; throws
// ShotFolderError when a name is empty (or the rendering absolute), ".", ".." or holds
// a NUL, so that the result always lies inside the capture folder. `items` are the
// pattern's decoded pieces, decoded here when not given. Reads no database.
QUrl shotFolderURL(const Shot& shot, const QUrl& captureFolder, const MatchingPattern& capturePattern,
                   const std::optional<Quillmark::PatternItems>& items,
                   const Quillmark::TokenManager& tokenManager, const std::optional<QString>& documentName);

// The shot's folder from the connection's shotURL cache, whether or not it exists.
// On a miss the folder is worked out from the settings (relative to the folder
// holding the document file) and the capture pattern, tested for existence and
// stored. Inside a read-only access nothing is stored: a miss, and a missing capture
// pattern (the default one stands in), are worked out and handed back only. Throws
// ActionError::missingDependency without a capture folder, ShotFolderError, and the
// database's errors; nothing is stored when it throws.
QUrl cachedShotPath(const Shot& shot, Platform::Sql::Database& db,
                    const Quillmark::TokenManager& tokenManager, const std::optional<QUrl>& documentURL);

// A folder found inside the capture folder.
struct ListedFolder {
    QUrl captureFolder;
    // Inside the capture folder, names joined by "/".
    QString relativePath;

    QUrl url() const;
    QStringList components() const { return relativePath.split(QLatin1Char('/')); }

    friend bool operator==(const ListedFolder&, const ListedFolder&) = default;
};

// Every folder inside the capture folder, at any depth, each before its contents,
// pruned as the capture-folder walk prunes: hidden items, "CaptureOne" and the test
// folder (with everything inside them) are left out, and symbolic links are not
// followed. An unreadable capture folder gives an empty list.
std::vector<ListedFolder> shotFolders(const QUrl& captureFolder,
                                      const std::optional<QString>& testFolderName);

} // namespace Keelstone
