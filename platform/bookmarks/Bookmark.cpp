#include "platform/bookmarks/Bookmark.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace Platform {

namespace {

const QString relativeKey = QStringLiteral("relative");
const QString absoluteKey = QStringLiteral("absolute");

QString basePath(const std::optional<QUrl>& base) {
    return base && base->isLocalFile() ? QDir::cleanPath(base->toLocalFile()) : QString();
}

} // namespace

BookmarkError::BookmarkError(Kind kind, QString path)
    : m_kind(kind)
    , m_path(std::move(path)) {}

QString BookmarkError::description() const {
    const QString name = QFileInfo(m_path).fileName();
    if (m_kind == Kind::corrupt) {
        return QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.");
    }
    return QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(name);
}

QString BookmarkError::failureReason() const {
    return m_kind == Kind::corrupt ? QStringLiteral("The data is not a bookmark.")
                                   : QStringLiteral("Nothing exists at %1.").arg(m_path);
}

QByteArray Bookmark::create(const QUrl& target, const std::optional<QUrl>& base, bool requireExisting) {
    const QString path = QDir::cleanPath(QFileInfo(target.toLocalFile()).absoluteFilePath());
    if (!target.isLocalFile() || (requireExisting && !QFileInfo::exists(path))) {
        throw BookmarkError(BookmarkError::Kind::notFound, target.toLocalFile());
    }
    QJsonObject object;
    object.insert(absoluteKey, path);
    const QString basePath = Platform::basePath(base);
    if (!basePath.isEmpty()) {
        object.insert(relativeKey, QDir(basePath).relativeFilePath(path));
    }
    return magic + QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Bookmark::Resolved Bookmark::resolve(const QByteArray& data, const std::optional<QUrl>& base) {
    if (!data.startsWith(magic)) {
        throw BookmarkError(BookmarkError::Kind::corrupt, {});
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data.mid(magic.size()), &parseError);
    const QJsonObject object = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        !object.value(absoluteKey).isString() ||
        (object.contains(relativeKey) && !object.value(relativeKey).isString())) {
        throw BookmarkError(BookmarkError::Kind::corrupt, {});
    }
    const QString absolute = object.value(absoluteKey).toString();
    bool triedRelative = false;
    const QString basePath = Platform::basePath(base);
    if (!basePath.isEmpty() && object.contains(relativeKey)) {
        triedRelative = true;
        const QString path = QDir::cleanPath(QDir(basePath).filePath(object.value(relativeKey).toString()));
        if (QFileInfo::exists(path)) {
            return {QUrl::fromLocalFile(path), false};
        }
    }
    if (!absolute.isEmpty() && QDir::isAbsolutePath(absolute) && QFileInfo::exists(absolute)) {
        return {QUrl::fromLocalFile(absolute), triedRelative};
    }
    throw BookmarkError(BookmarkError::Kind::notFound, absolute);
}

} // namespace Platform
