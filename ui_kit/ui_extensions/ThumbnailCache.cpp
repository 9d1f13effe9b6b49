/*
 * Loads images from local files on a background queue and hands them to completions on the main
 * thread, keeping thumbnails in a map from URL to a map from size to image. Raw camera files go
 * through LibRaw first (the embedded preview for thumbnails, a full decode for full images) and
 * fall back to QImageReader; other files go straight to QImageReader. thumbnail reads the cache on
 * the caller's thread when it is called, and the cache is written only in the main-thread callback
 * after a thumbnail is made. Full images are not stored in the cache.
 */
#include "ui_kit/ui_extensions/ThumbnailCache.h"

#include "platform/concurrency/MainThread.h"
#include "platform/uti/TypeIdentifiers.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTransform>
#include <libraw/libraw.h>
#include <memory>

namespace TessUIExtensions {

namespace {

QString fileName(const QUrl& url) {
    return url.fileName();
}

// A maxSize of 0 or less means no bound. Otherwise the larger side is scaled to maxSize with the
// ratio kept, so 1600 × 1200 at 256 becomes 256 × 192; images already within bounds are returned
// unchanged.
QImage bounded(const QImage& image, int maxSize) {
    if (maxSize > 0 && (image.width() > maxSize || image.height() > maxSize)) {
        return image.scaled(maxSize, maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

// LibRaw's flip: 3 upside down, 5 turned left, 6 turned right.
QImage upright(const QImage& image, int flip) {
    // For example, flip 6 turns a 6000 × 4000 preview into 4000 × 6000. Any other value, including
    // 0, leaves the image as it is.
    switch (flip) {
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 5:
        return image.transformed(QTransform().rotate(270));
    case 6:
        return image.transformed(QTransform().rotate(90));
    default:
        break;
    }
    return image;
}

// Lets the unique_ptr hand the processed image back to LibRaw's own freeing call when it goes out
// of scope.
struct LibRawMemory {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, LibRawMemory>;

QImage imageOf(const libraw_processed_image_t& processed) {
    if (processed.type == LIBRAW_IMAGE_JPEG) {
        return QImage::fromData(processed.data, int(processed.data_size));
    }
    if (processed.type == LIBRAW_IMAGE_BITMAP && processed.colors == 3 && processed.bits == 8) {
        // The pixels belong to LibRaw's buffer, which is freed when the ProcessedImage is
        // destroyed, so the wrapping image is copied to own its data.
        return QImage(processed.data, processed.width, processed.height, processed.width * 3,
                      QImage::Format_RGB888)
            .copy();
    }
    // Bitmaps of any other depth or channel count give a null image, which callers treat as
    // failure.
    return {};
}

std::optional<QImage> rawPreview(const QString& path, int maxSize) {
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS ||
        raw->unpack_thumb() != LIBRAW_SUCCESS) {
        return std::nullopt;
    }
    int error = 0;
    const ProcessedImage processed(raw->dcraw_make_mem_thumb(&error));
    if (!processed) {
        return std::nullopt;
    }
    const QImage image = imageOf(*processed);
    if (image.isNull()) {
        return std::nullopt;
    }
    // The embedded preview is not turned by the file's orientation, so it is turned here before
    // bounding.
    return bounded(upright(image, raw->imgdata.sizes.flip), maxSize);
}

std::optional<QImage> rawImage(const QString& path) {
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS ||
        raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) {
        return std::nullopt;
    }
    int error = 0;
    // The processed image is already turned by the file's orientation.
    const ProcessedImage processed(raw->dcraw_make_mem_image(&error));
    if (!processed) {
        return std::nullopt;
    }
    const QImage image = imageOf(*processed);
    return image.isNull() ? std::nullopt : std::optional(image);
}

std::optional<QImage> decoded(const QString& path, int maxSize) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Setting the scaled size before reading lets the reader decode at the smaller size. The
    // bounded call below still caps the result when the reader could not report a size.
    if (maxSize > 0 && size.isValid() && (size.width() > maxSize || size.height() > maxSize)) {
        reader.setScaledSize(size.scaled(maxSize, maxSize, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return bounded(image, maxSize);
}

} // namespace

ThumbnailCache& ThumbnailCache::shared() {
    // A function-local static is created once, on first use, and shared by every caller.
    static ThumbnailCache cache;
    return cache;
}

ThumbnailCache::ThumbnailCache()
    : m_logger(QStringLiteral("tess-ui-extensions"), QStringLiteral("ThumbnailImage"))
    , m_queue(QStringLiteral("ThumbnailCache")) {}

std::optional<QImage> ThumbnailCache::cachedThumbnail(const QUrl& url, int maxSize) const {
    const auto found = m_cache.find(url);
    if (found == m_cache.end()) {
        return std::nullopt;
    }
    const auto image = found->second.find(maxSize);
    return image == found->second.end() ? std::nullopt : std::optional(image->second);
}

std::map<int, QImage> ThumbnailCache::entries(const QUrl& url) const {
    const auto found = m_cache.find(url);
    return found == m_cache.end() ? std::map<int, QImage>() : found->second;
}

void ThumbnailCache::thumbnail(const QUrl& url, int maxSize, Completion completion) {
    const std::optional<QImage> cached = cachedThumbnail(url, maxSize);
    // Any cached image is captured now, so the queued task only forwards it to the main thread.
    m_queue.async([this, url, maxSize, cached, completion = std::move(completion)] {
        if (cached) {
            m_logger.debug("Returning cached %ld image for %s ", qint64(maxSize), fileName(url));
            Platform::runOnMain([cached, completion] {
                Platform::assertMainThread();
                completion(cached);
            });
            return;
        }
        std::optional<QImage> made = createThumbnail(url, maxSize);
        Platform::runOnMain([this, url, maxSize, made = std::move(made), completion] {
            Platform::assertMainThread();
            // operator[] adds an empty entry for the URL even when making the thumbnail failed. A
            // failed size is erased, so a later call makes the thumbnail again instead of
            // returning a stale image.
            std::map<int, QImage>& sizes = m_cache[url];
            if (made) {
                sizes[maxSize] = *made;
            } else {
                sizes.erase(maxSize);
            }
            completion(made);
        });
    });
}

void ThumbnailCache::fullImage(const QUrl& url, Completion completion) {
    m_queue.async([this, url, completion = std::move(completion)] {
        std::optional<QImage> image = loadFullImage(url);
        Platform::runOnMain([image = std::move(image), completion] {
            Platform::assertMainThread();
            completion(image);
        });
    });
}

std::optional<QImage> ThumbnailCache::createThumbnail(const QUrl& url, int maxSize) const {
    m_logger.debug("Creating %ld thumbnail for %s ", qint64(maxSize), fileName(url));
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) {
        return std::nullopt;
    }
    const QString path = url.toLocalFile();
    // A raw file whose preview cannot be read still gets a chance through QImageReader below.
    if (Platform::isRawImage(path)) {
        if (std::optional<QImage> preview = rawPreview(path, maxSize)) {
            return preview;
        }
    }
    return decoded(path, maxSize);
}

std::optional<QImage> ThumbnailCache::loadFullImage(const QUrl& url) const {
    m_logger.debug("Loading image from %s ", fileName(url));
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) {
        return std::nullopt;
    }
    const QString path = url.toLocalFile();
    if (Platform::isRawImage(path)) {
        if (std::optional<QImage> image = rawImage(path)) {
            return image;
        }
    }
    // Passing a maxSize of 0 makes both decoded and bounded keep the full size.
    return decoded(path, 0);
}

} // namespace TessUIExtensions
