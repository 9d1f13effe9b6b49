#pragma once

#include "session_core/indexing/ShotFolders.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
}

// Shots made from the folder structure of a capture folder: the deepest folders are the
// candidates, each folder level a column from which the shot name and the set list are
// taken.
namespace Tessery::ShotFolderImport {

// One candidate folder: its path relative to the capture folder and its components.
struct FolderPath {
    QString path;
    QStringList components;

    friend bool operator==(const FolderPath&, const FolderPath&) = default;
};

// One folder level: its zero-based index and its title, the ordinal of index + 1 in the
// user's locale ("1st", "2nd", ...).
struct FolderPathColumn {
    int number = 0;
    QString name;

    friend bool operator==(const FolderPathColumn&, const FolderPathColumn&) = default;
};

// The ordinal of `number` in the user's locale.
QString ordinal(int number);

struct Candidates {
    std::vector<FolderPath> paths;
    std::vector<FolderPathColumn> columns;
    // The preselection: the set list from the first level when there are two or more,
    // the shot name from the last.
    std::optional<int> shotSetColumn;
    std::optional<int> shotNameColumn;
};

// Keeps the deepest of the listed folders, sorted by path, with one column per level.
Candidates candidates(const std::vector<Keelstone::ListedFolder>& folders);

// Inserts one shot per folder in table order (a taken name is skipped, the stored shot
// stays as it is); returns how many shots were inserted.
long saveShots(Platform::Sql::Database& db, const std::vector<FolderPath>& paths, int shotNameColumn,
               std::optional<int> shotSetColumn);

} // namespace Tessery::ShotFolderImport
