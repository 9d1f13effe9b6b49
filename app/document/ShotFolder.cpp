/*
 * Turns a rendered capture pattern into the folder names it lies in, then makes those folders
 * beneath a capture folder. components() refuses absolute or escaping names; create() then walks
 * the names with mkdir, one level per step, building the path as it goes.
 */
#include "app/document/ShotFolder.h"

#include "platform/core/SystemErrorWords.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace Tessery::ShotFolder {

std::optional<QStringList> components(const QString& renderedPattern) {
    if (renderedPattern.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    QStringList names = renderedPattern.split(QLatin1Char('/'));
    // For example, "A/B/shot.jpg" gives A and B. A pattern without "/" gives an empty list, and
    // "A/B/" drops only its empty last piece.
    names.removeLast();
    for (const QString& name : names) {
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            name.contains(QChar(u'\0'))) {
            return std::nullopt;
        }
    }
    return names;
}

QString create(const QString& captureFolder, const QStringList& components) {
    QString path = QDir::cleanPath(captureFolder);
    for (const QString& name : components) {
        path += QLatin1Char('/') + name;
        const QByteArray encoded = QFile::encodeName(path);
        if (::mkdir(encoded.constData(), 0777) == 0) {
            continue;
        }
        // errno is copied at once, before the QFileInfo call can overwrite it.
        const int error = errno;
        if (error == EEXIST && QFileInfo(path).isDir()) {
            continue;
        }
        // In plain words: the system's ("Read-only file system") are the log's.
        throw Platform::Error(QStringLiteral("The folder \u201C%1\u201D couldn\u2019t be created.").arg(name),
                              Platform::systemReason(error, Platform::SystemAccess::write),
                              Platform::systemSuggestion(error, Platform::SystemAccess::write));
    }
    return path;
}

} // namespace Tessery::ShotFolder
