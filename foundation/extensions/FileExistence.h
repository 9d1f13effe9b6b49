#pragma once

#include <QString>
#include <QUrl>

namespace TessExtensions {

// Whether anything exists at the URL's (percent-decoded) path, following symbolic links; sets
// `isDirectory` to whether it is a folder (false when nothing exists).
bool fileExists(const QUrl& url, bool& isDirectory);
bool fileExists(const QString& path, bool& isDirectory);

// True only when a folder exists at the URL's path.
bool fileIsDirectory(const QUrl& url);

} // namespace TessExtensions
