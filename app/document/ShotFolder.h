#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Tessery::ShotFolder {

// The folder names of a rendered capture pattern: the text split at each "/", less
// its last piece (the file name). Nullopt when the text is absolute or any folder
// name is empty, ".", ".." or holds a NUL: such a name would leave the capture
// folder or land somewhere the pattern did not mean.
std::optional<QStringList> components(const QString& renderedPattern);

// Creates the folder `components` names inside `captureFolder`, one level at a time;
// a folder that exists already counts as created. Returns its path. Throws
// Platform::Error when something else is in the way or a folder cannot be made.
QString create(const QString& captureFolder, const QStringList& components);

} // namespace Tessery::ShotFolder
