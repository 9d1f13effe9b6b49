#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace TessExtensions {

// A file URL kept in the user defaults as bookmark data (Platform::Bookmark, as the document's folder
// bookmarks use: a magic prefix and a small JSON object with the absolute path). Never fails:
// a URL that cannot be bookmarked (not a local file, nothing there) removes the key, as does
// nothing.
void setSecureUrl(Platform::UserDefaults& defaults, const std::optional<QUrl>& url, const QString& key);

// The URL resolved from the bookmark data under the key; absent when there is none, it is not a
// bookmark, or the file is gone.
std::optional<QUrl> secureUrl(const Platform::UserDefaults& defaults, const QString& key);

} // namespace TessExtensions
