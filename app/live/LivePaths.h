#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Tessery {

// The names the live writer gives the items of its events.

// The item's name: the URL's last path component, a trailing "/" left out.
QString lastComponent(const QUrl& url);
QString withoutExtension(const QString& name);
// The path relative to `captureFolderPath` (ending with "/"), as capture files store it;
// the whole path when the URL is not under that folder.
QString relativePath(const QString& captureFolderPath, const QUrl& url);
// The RAW file a settings file describes: <folder>/CaptureOne/Settings…/<RAW name>.cos
// describes <folder>/<RAW name>.
QString settingsFileTarget(const QString& settingsFile);
QUrl rawFileOfSettings(const QUrl& settingsFile);
// The RAW file an event tells of, by its path without extension: the RAW file itself,
// its XMP sidecar or its settings file; none for any other item.
std::optional<QString> waitingFileKey(const QUrl& url);

} // namespace Tessery
