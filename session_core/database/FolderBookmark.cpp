/*
 * Encodes a folder as bytes: a fixed prefix followed by compact JSON holding the folder's absolute
 * path and, when a local base folder is given, its path relative to that base. Resolving checks
 * the prefix and the JSON shape, then prefers the relative path under the current base and falls
 * back to the absolute one, so a folder moved together with its base still resolves. BookmarkError
 * carries the kind and the path of a failure.
 */
#include "session_core/database/FolderBookmark.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace Keelstone {

namespace {

const QString relativeKey = QStringLiteral("relative");
const QString absoluteKey = QStringLiteral("absolute");

QString basePath(const std::optional<QUrl>& base) {
    // A missing or non-local base gives an empty string, which both create and resolve treat as no
    // base.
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
    return m_kind == Kind::corrupt ? QStringLiteral("The bookmark data is not a folder bookmark.")
                                   : QStringLiteral("The folder at %1 does not exist.").arg(m_path);
}

QByteArray FolderBookmark::create(const QUrl& folder, const std::optional<QUrl>& base) {
    const QString path = QDir::cleanPath(QFileInfo(folder.toLocalFile()).absoluteFilePath());
    if (!folder.isLocalFile() || !QFileInfo::exists(path)) {
        throw BookmarkError(BookmarkError::Kind::notFound, folder.toLocalFile());
    }
    QJsonObject object;
    object.insert(absoluteKey, path);
    const QString basePath = Keelstone::basePath(base);
    if (!basePath.isEmpty()) {
        // For example, folder /Volumes/Shoot/Capture with base /Volumes/Shoot stores relative
        // "Capture"; a folder outside the base stores a path with "../" steps.
        object.insert(relativeKey, QDir(basePath).relativeFilePath(path));
    }
    return magic + QJsonDocument(object).toJson(QJsonDocument::Compact);
}

FolderBookmark::Resolved FolderBookmark::resolve(const QByteArray& data, const std::optional<QUrl>& base) {
    if (!data.startsWith(magic)) {
        throw BookmarkError(BookmarkError::Kind::corrupt, {});
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data.mid(magic.size()), &parseError);
    const QJsonObject object = document.object();
    // A parse error, a non-object, an absolute value that is not text or a relative value that is
    // not text all count as corrupt, before any file-system check.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        !object.value(absoluteKey).isString() ||
        (object.contains(relativeKey) && !object.value(relativeKey).isString())) {
        throw BookmarkError(BookmarkError::Kind::corrupt, {});
    }
    const QString absolute = object.value(absoluteKey).toString();
    bool triedRelative = false;
    const QString basePath = Keelstone::basePath(base);
    if (!basePath.isEmpty() && object.contains(relativeKey)) {
        triedRelative = true;
        const QString path = QDir::cleanPath(QDir(basePath).filePath(object.value(relativeKey).toString()));
        if (QFileInfo::exists(path)) {
            return {QUrl::fromLocalFile(path), false};
        }
    }
    // The returned flag is false when the relative path found the folder, and true only when that
    // path was tried, missed, and the absolute path was used instead.
    if (!absolute.isEmpty() && QDir::isAbsolutePath(absolute) && QFileInfo::exists(absolute)) {
        return {QUrl::fromLocalFile(absolute), triedRelative};
    }
    // The error names the absolute path, even when the relative one was tried first.
    throw BookmarkError(BookmarkError::Kind::notFound, absolute);
}

} // namespace Keelstone
