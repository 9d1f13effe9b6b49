/*
 * Records a save's folder in the user defaults as one map holding its path and its identity as
 * compact JSON text. folder() gives that path back only while the folder now standing at it proves
 * the same as the one recorded.
 */
#include "platform/documents/LastSaveFolder.h"

#include "platform/defaults/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace Platform {

namespace {

const QString pathKey = QStringLiteral("path");
const QString identityKey = QStringLiteral("identity");

} // namespace

void LastSaveFolder::note(const QString& folder, const FolderIdentity& identity) {
    m_defaults->setValue(
        defaultsKey,
        QVariantMap{{pathKey, folder},
                    {identityKey,
                     QString::fromUtf8(QJsonDocument(identity.toJson()).toJson(QJsonDocument::Compact))}});
}

std::optional<QString> LastSaveFolder::folder() const {
    const QVariantMap recorded = m_defaults->value(defaultsKey).toMap();
    const QString path = recorded.value(pathKey).toString();
    const std::optional<FolderIdentity> then = FolderIdentity::fromJson(
        QJsonDocument::fromJson(recorded.value(identityKey).toString().toUtf8()).object());
    // An absent key, a map without a path, or identity text that fromJson does not accept all end
    // here.
    if (path.isEmpty() || !then) {
        return std::nullopt;
    }
    // Only a folder proven the same: where its disk tells no identity, nothing is proven.
    const std::optional<FolderIdentity> now = FolderIdentity::of(path);
    if (!now || now->compare(*then) != FolderIdentity::Sameness::same) {
        return std::nullopt;
    }
    return path;
}

} // namespace Platform
