#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Platform::Sql {
class Database;
}

namespace Tessery {

// A shot's name becomes the name of its folder in the capture folder. Some names do
// not make a folder the indexer counts: "." and ".." stand for the folder itself and
// the one above it, a "/" separates folders, a name that begins with "." makes a
// hidden folder, and folders named "CaptureOne" or as the test folder are left out
// with their files. Monitoring ignores folders and files whose names begin with
// "temp" (taken for temporary files), so such a shot's files are counted only by an
// index. The shot is kept; the user is told once for all such names an import, an
// addition or a rename brought in.
enum class ShotFolderName { usable, hidden, notAFolderName, leftOut, notMonitored };
ShotFolderName shotFolderName(const QString& name,
                              const std::optional<QString>& testFolderName = std::nullopt);

struct ShotFolderNamesNotice {
    QString description; // names every such shot, in their order, each once
    QString reason;      // what becomes of them and what to do
};

// The notice for the names among `names` that make no usable folder, or none.
std::optional<ShotFolderNamesNotice>
shotFolderNamesNotice(const QStringList& names, const std::optional<QString>& testFolderName = std::nullopt);

// The document's test folder name as stored, read without resolving its folders.
std::optional<QString> storedTestFolderName(Platform::Sql::Database& db);

} // namespace Tessery
