#pragma once

#include "platform/concurrency/SerialQueue.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/log/Logger.h"

#include <QImage>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>

namespace TessUIExtensions {

// Thumbnails of image files by file URL and pixel size, kept for the life of the
// process. Decoding runs on the cache's own serial queue, one file at a time; the
// map itself is only touched on the main thread, and the completions run there.
class ThumbnailCache {
public:
    using Completion = std::function<void(std::optional<QImage>)>;

    static ThumbnailCache& shared();

    ThumbnailCache();
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // The cached thumbnail of `url` at `maxSize`.
    std::optional<QImage> cachedThumbnail(const QUrl& url, int maxSize) const REQUIRES(Platform::mainThread);

    // The cached thumbnail, or one made on the queue and then stored (a failure removes
    // the size's entry, leaving the URL's empty map).
    void thumbnail(const QUrl& url, int maxSize, Completion completion) REQUIRES(Platform::mainThread);

    // Decodes the full image on the queue. Full images are not cached.
    void fullImage(const QUrl& url, Completion completion) REQUIRES(Platform::mainThread);

    // On any thread: a thumbnail no larger than `maxSize` pixels either way, upright.
    // RAW files give their embedded preview; other images are decoded scaled.
    std::optional<QImage> createThumbnail(const QUrl& url, int maxSize) const;
    // On any thread: the full image, upright.
    std::optional<QImage> loadFullImage(const QUrl& url) const;

    // Whether the cache holds a (possibly empty) map for `url`, and its sizes.
    bool holds(const QUrl& url) const REQUIRES(Platform::mainThread) { return m_cache.count(url) > 0; }
    std::map<int, QImage> entries(const QUrl& url) const REQUIRES(Platform::mainThread);

    const Platform::Logger& logger() const { return m_logger; }

private:
    Platform::Logger m_logger;
    std::map<QUrl, std::map<int, QImage>> m_cache GUARDED_BY(Platform::mainThread);
    Platform::SerialQueue m_queue;
};

} // namespace TessUIExtensions
