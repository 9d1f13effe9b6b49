#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Tessery {

// A shot whose name begins with "." gets a hidden folder, which indexing skips, so its
// files are never counted. The shot is kept; the user is told once for all such names
// an import, an addition or a rename brought in.
bool isHiddenShotName(const QString& name);

// The alert text naming every hidden shot name among `names` (in their order, each
// once), or none when there is none.
std::optional<QString> hiddenShotNamesNotice(const QStringList& names);

// The reason shown beneath the notice.
QString hiddenShotNamesReason();

} // namespace Tessery
