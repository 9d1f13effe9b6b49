#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace Platform {

// A bundle: a folder with resources and, optionally, an information dictionary in
// "Contents/Info.plist". Resources are sought in "Contents/Resources" and then in
// the folder itself.
class ResourceBundle {
public:
    // The bundle at a folder; none when there is no folder there.
    static std::optional<ResourceBundle> open(const QString& path);
    static std::optional<ResourceBundle> open(const QUrl& url);
    // The application's own bundle: the folder of the executable.
    static ResourceBundle main();

    const QString& path() const { return m_path; }
    QUrl url() const { return QUrl::fromLocalFile(m_path); }
    QString resourcesPath() const;

    // The file of a resource by name and extension (none or empty: the name alone).
    std::optional<QUrl> urlForResource(const QString& name,
                                       const std::optional<QString>& extension = {}) const;
    // The information dictionary; none when the bundle has none or it does not read.
    std::optional<QVariantMap> infoDictionary() const;

private:
    explicit ResourceBundle(QString path)
        : m_path(std::move(path)) {}

    QString m_path;
};

} // namespace Platform
