#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Tessery {

// A shot's name becomes the name of its folder in the capture folder. Some names do
// not make a folder the indexer counts: "." and ".." stand for the folder itself and
// the one above it, a "/" separates folders, and a name that begins with "." makes a
// hidden folder, which indexing skips. The shot is kept; the user is told once for all
// such names an import, an addition or a rename brought in.
enum class ShotFolderName { usable, hidden, notAFolderName };
ShotFolderName shotFolderName(const QString& name);

struct ShotFolderNamesNotice {
    QString description; // names every such shot, in their order, each once
    QString reason;      // what becomes of them and what to do
};

// The notice for the names among `names` that make no usable folder, or none.
std::optional<ShotFolderNamesNotice> shotFolderNamesNotice(const QStringList& names);

} // namespace Tessery
