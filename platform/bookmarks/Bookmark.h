#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QUrl>
#include <cerrno>
#include <optional>

namespace Platform {

// A bookmark that cannot be made or resolved.
class BookmarkError : public Platform::Error {
public:
    enum class Kind { notFound, corrupt };

    // `code`: why a bookmark found nothing at `path` (errno); ENOENT when nothing is there.
    BookmarkError(Kind kind, QString path, int code = ENOENT);

    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }
    int code() const { return m_code; }

    QString description() const override;
    QString failureReason() const override;

private:
    Kind m_kind;
    QString m_path;
    int m_code;
};

// A file or folder found again from stored bytes: a magic prefix and a small JSON object
// with its path relative to a base folder (when one was given) and its
// absolute path. Resolving tries the relative path against the base first, so a
// document moved together with its folders still finds them; when only the
// absolute path resolves the bookmark is stale.
class Bookmark {
public:
    struct Resolved {
        QUrl url;
        bool isStale = false;
    };

    static inline const QByteArray magic = QByteArrayLiteral("TSRYBMK1");

    // Throws BookmarkError when nothing exists at the URL, unless `requireExisting` is
    // false: then the bookmark of a missing item resolves once the item is back.
    static QByteArray create(const QUrl& target, const std::optional<QUrl>& base,
                             bool requireExisting = true);
    // Throws BookmarkError when the data is no bookmark of ours or neither path exists;
    // one that is there and cannot be reached (a loop of symbolic links) says why.
    static Resolved resolve(const QByteArray& data, const std::optional<QUrl>& base);
};

} // namespace Platform
