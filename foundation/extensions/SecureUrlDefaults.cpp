#include "foundation/extensions/SecureUrlDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace TessExtensions {

namespace {

const QByteArray magic = QByteArrayLiteral("TSRYBMK1");
const QString absoluteKey = QStringLiteral("absolute");

std::optional<QByteArray> bookmarkData(const QUrl& url) {
    if (!url.isLocalFile()) {
        return std::nullopt;
    }
    const QString path = QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    return magic + QJsonDocument(QJsonObject{{absoluteKey, path}}).toJson(QJsonDocument::Compact);
}

std::optional<QUrl> resolved(const QByteArray& data) {
    if (!data.startsWith(magic)) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data.mid(magic.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QString path = document.object().value(absoluteKey).toString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo::exists(path)) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(path);
}

} // namespace

void setSecureUrl(Platform::UserDefaults& defaults, const std::optional<QUrl>& url, const QString& key) {
    const auto data = url ? bookmarkData(*url) : std::nullopt;
    if (data) {
        defaults.setValue(key, *data);
    } else {
        defaults.remove(key);
    }
}

std::optional<QUrl> secureUrl(const Platform::UserDefaults& defaults, const QString& key) {
    const QVariant value = defaults.value(key);
    if (!value.isValid() || value.metaType() != QMetaType::fromType<QByteArray>()) {
        return std::nullopt;
    }
    return resolved(value.toByteArray());
}

} // namespace TessExtensions
