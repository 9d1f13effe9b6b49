/*
 * Locates a bundle folder on disk and finds files in it. open accepts a path or local file URL
 * only when it names an existing folder, and stores its absolute path. All other paths are derived
 * from that one. Resources are tried in Contents/Resources and then in the folder itself. The
 * information dictionary is read from Contents/Info.plist through the property-list parser.
 */
#include "platform/apple_events/ResourceBundle.h"

#include "platform/apple_events/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Platform {

namespace {

// Information dictionaries are small; anything larger is not one.
constexpr qint64 maximumInfoSize = 4 * 1024 * 1024;

} // namespace

std::optional<ResourceBundle> ResourceBundle::open(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir()) {
        return std::nullopt;
    }
    return ResourceBundle(info.absoluteFilePath());
}

std::optional<ResourceBundle> ResourceBundle::open(const QUrl& url) {
    if (!url.isLocalFile()) {
        return std::nullopt;
    }
    return open(url.toLocalFile());
}

// Skips open's folder check, so it always returns a bundle.
ResourceBundle ResourceBundle::main() {
    return ResourceBundle(QCoreApplication::applicationDirPath());
}

QString ResourceBundle::resourcesPath() const {
    const QString contents = QDir(m_path).filePath(QStringLiteral("Contents/Resources"));
    // Falls back to the bundle folder itself when there is no Contents/Resources folder.
    return QFileInfo(contents).isDir() ? contents : m_path;
}

std::optional<QUrl> ResourceBundle::urlForResource(const QString& name,
                                                   const std::optional<QString>& extension) const {
    // Rejects names with a separator and the name "..", so that "../x" cannot reach outside the
    // folders searched.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")) {
        return std::nullopt;
    }
    QString fileName = name;
    // An empty extension counts as none: name "icon" with "" looks for icon, and with "png" for
    // icon.png.
    if (extension && !extension->isEmpty()) {
        if (extension->contains(QLatin1Char('/'))) {
            return std::nullopt;
        }
        fileName += QLatin1Char('.') + *extension;
    }
    for (const QString& folder : {QDir(m_path).filePath(QStringLiteral("Contents/Resources")), m_path}) {
        const QFileInfo file(QDir(folder).filePath(fileName));
        // exists is also true for folders, so a folder of that name is returned as well.
        if (file.exists()) {
            return QUrl::fromLocalFile(file.absoluteFilePath());
        }
    }
    return std::nullopt;
}

std::optional<QVariantMap> ResourceBundle::infoDictionary() const {
    QFile file(QDir(m_path).filePath(QStringLiteral("Contents/Info.plist")));
    // A file larger than 4 MiB is refused before reading, and read caps the bytes taken at the
    // same limit.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumInfoSize) {
        return std::nullopt;
    }
    const auto value = readPropertyList(file.read(maximumInfoSize));
    // Only a dict root counts; an array or string root gives none.
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return value->toMap();
}

} // namespace Platform
