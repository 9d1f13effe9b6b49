/*
 * Turns URLs of files in the capture folder into the names and paths the live writer compares.
 */
#include "app/live/LivePaths.h"

namespace Tessery {

// Trailing slashes are dropped first, so "/a/b/" gives "b"; a lone "/" is kept and gives an empty
// name.
QString lastComponent(const QUrl& url) {
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// A path outside the capture folder comes back whole, not relative.
QString relativePath(const QString& captureFolderPath, const QUrl& url) {
    const QString path = url.toLocalFile();
    return path.startsWith(captureFolderPath) ? path.mid(captureFolderPath.size()) : path;
}

// Climbs three folders up from the settings file and names the file after it, less its last
// extension: "/c/s/x/y/f.raw.z" gives "/c/s/f.raw".
QString settingsFileTarget(const QString& settingsFile) {
    QString folder = settingsFile;
    for (int drop = 0; drop < 3; ++drop) {
        folder = folder.left(folder.lastIndexOf(QLatin1Char('/')));
    }
    const QString name = settingsFile.mid(settingsFile.lastIndexOf(QLatin1Char('/')) + 1);
    return folder + QLatin1Char('/') + withoutExtension(name);
}

QUrl rawFileOfSettings(const QUrl& settingsFile) {
    return QUrl::fromLocalFile(settingsFileTarget(settingsFile.toLocalFile()));
}

} // namespace Tessery
