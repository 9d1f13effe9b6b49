#pragma once

#include <QString>
#include <QUrl>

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

} // namespace Tessery
