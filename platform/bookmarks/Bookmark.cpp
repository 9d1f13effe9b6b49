/*
 * Stores and resolves bookmarks as bytes: a magic prefix followed by compact JSON. The JSON holds
 * an absolute path and, when a local base folder is given, a path relative to it. resolve tries
 * the relative path first, then the absolute one, using stat to tell "missing" from "present but
 * unreachable". BookmarkError turns its kind and errno into messages.
 */
#include "platform/bookmarks/Bookmark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace Platform {

namespace {

const QString relativeKey = QStringLiteral("relative");
const QString absoluteKey = QStringLiteral("absolute");

// A missing or non-local base gives an empty path, which leaves out the relative entry when
// creating and skips it when resolving.
QString basePath(const std::optional<QUrl>& base) {
    return base && base->isLocalFile() ? QDir::cleanPath(base->toLocalFile()) : QString();
}

// 0 when the item at `path` exists (links followed), else why not (errno).
int existenceError(const QString& path) {
    // stat follows symbolic links, so a link pointing to itself gives ELOOP rather than 0.
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? 0 : errno;
}

} // namespace

BookmarkError::BookmarkError(Kind kind, QString path, int code)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_code(code) {}

QString BookmarkError::description() const {
    const QString name = QFileInfo(m_path).fileName();
    // Corrupt data gets one fixed message and names no file.
    if (m_kind == Kind::corrupt) {
        return QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.");
    }
    if (m_code != ENOENT) {
        return QStringLiteral("The file “%1” couldn’t be opened.").arg(name);
    }
    return QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(name);
}

QString BookmarkError::failureReason() const {
    if (m_kind == Kind::corrupt) {
        return QStringLiteral("The data is not a bookmark.");
    }
    if (m_code != ENOENT) {
        // The errno text comes after the path. For example, ELOOP gives "<path>: Too many levels
        // of symbolic links.".
        return QStringLiteral("%1: %2.").arg(m_path, QString::fromLocal8Bit(std::strerror(m_code)));
    }
    return QStringLiteral("Nothing exists at %1.").arg(m_path);
}

QByteArray Bookmark::create(const QUrl& target, const std::optional<QUrl>& base, bool requireExisting) {
    const QString path = QDir::cleanPath(QFileInfo(target.toLocalFile()).absoluteFilePath());
    // A non-local URL always throws, even when requireExisting is false.
    if (!target.isLocalFile() || (requireExisting && !QFileInfo::exists(path))) {
        throw BookmarkError(BookmarkError::Kind::notFound, target.toLocalFile());
    }
    QJsonObject object;
    object.insert(absoluteKey, path);
    const QString basePath = Platform::basePath(base);
    if (!basePath.isEmpty()) {
        // Example: base /r/Shoot and target /r/Shoot/Capture store "Capture". A target outside the
        // base gets a path with "..".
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
    // Rejected as corrupt: a JSON parse error, a non-object, an absolute entry that is not a
    // string, or a relative entry that is present but not a string.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        !object.value(absoluteKey).isString() ||
        (object.contains(relativeKey) && !object.value(relativeKey).isString())) {
        throw BookmarkError(BookmarkError::Kind::corrupt, {});
    }
    const QString absolute = object.value(absoluteKey).toString();
    // Staleness means the absolute path resolved after the relative one was tried and failed.
    bool triedRelative = false;
    const QString basePath = Platform::basePath(base);
    // What stood in the way of the last path tried that is there but cannot be reached.
    QString unreachable = absolute;
    int code = ENOENT;
    if (!basePath.isEmpty() && object.contains(relativeKey)) {
        triedRelative = true;
        const QString path = QDir::cleanPath(QDir(basePath).filePath(object.value(relativeKey).toString()));
        const int error = existenceError(path);
        if (error == 0) {
            return {QUrl::fromLocalFile(path), false};
        }
        // Only errors other than ENOENT are recorded, so a plain miss never hides a reason found
        // earlier.
        if (error != ENOENT) {
            unreachable = path;
            code = error;
        }
    }
    if (!absolute.isEmpty() && QDir::isAbsolutePath(absolute)) {
        const int error = existenceError(absolute);
        if (error == 0) {
            // With no base, or no relative entry, a hit on the absolute path is not stale.
            return {QUrl::fromLocalFile(absolute), triedRelative};
        }
        // An error on the absolute path replaces one recorded for the relative path.
        if (error != ENOENT) {
            unreachable = absolute;
            code = error;
        }
    }
    throw BookmarkError(BookmarkError::Kind::notFound, unreachable, code);
}

} // namespace Platform
