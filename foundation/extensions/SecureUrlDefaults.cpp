/*
 * Stores a file URL in the user defaults as bookmark data and reads it back. The two helpers turn
 * a Platform::BookmarkError into an absent value, so neither public function throws on a bad
 * bookmark.
 */
#include "foundation/extensions/SecureUrlDefaults.h"

#include "platform/bookmarks/Bookmark.h"

namespace TessExtensions {

namespace {

std::optional<QByteArray> bookmarkData(const QUrl& url) {
    try {
        return Platform::Bookmark::create(url, std::nullopt);
    } catch (const Platform::BookmarkError&) {
        return std::nullopt;
    }
}

std::optional<QUrl> resolved(const QByteArray& data) {
    try {
        return Platform::Bookmark::resolve(data, std::nullopt).url;
    } catch (const Platform::BookmarkError&) {
        return std::nullopt;
    }
}

} // namespace

// An absent URL and a URL that cannot be bookmarked both end in remove(), so no stale bookmark is
// left under the key.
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
    // Only a QByteArray value is read as a bookmark; a missing key or a value of any other type
    // gives no URL.
    if (!value.isValid() || value.metaType() != QMetaType::fromType<QByteArray>()) {
        return std::nullopt;
    }
    return resolved(value.toByteArray());
}

} // namespace TessExtensions
