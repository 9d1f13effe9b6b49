/*
 * Shows an image file's preview, starting from the cache's stored thumbnail and replacing it as
 * the cache's completions arrive on the main thread. Each show asks the cache for the thumbnail
 * and, with displayFullSize, the full image. The two callbacks race, and a shared Task flag
 * together with m_showsFullSize makes the full image win whichever callback comes last. Signals
 * report each image change and each finished step.
 */
#include "ui_kit/ui_extensions/ThumbnailImage.h"

#include "ui_kit/ui_extensions/Symbols.h"
#include "ui_kit/ui_extensions/ThumbnailCache.h"

#include <QPainter>
#include <QPointer>

namespace TessUIExtensions {

ThumbnailImage::ThumbnailImage(const QUrl& url, int maxSize, bool displayFullSize, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_maxSize(maxSize)
    , m_displayFullSize(displayFullSize)
    , m_image(ThumbnailCache::shared().cachedThumbnail(url, maxSize)) {}

QSize ThumbnailImage::sizeHint() const {
    // A square of maxSize, capped at 512: maxSize 1024 hints 512×512, and 100 hints 100×100.
    return QSize(m_maxSize, m_maxSize).boundedTo(QSize(512, 512));
}

void ThumbnailImage::showEvent(QShowEvent* event) {
    Platform::assertMainThread();
    QWidget::showEvent(event);
    startThumbnailTask();
    if (m_displayFullSize) {
        startFullSizeTask();
    }
}

void ThumbnailImage::startThumbnailTask() {
    // Each request gets a fresh flag, so a full image cancels only the thumbnail most recently
    // asked for; older callbacks are held back by m_showsFullSize instead.
    auto task = std::make_shared<Task>();
    m_thumbnailTask = task;
    ThumbnailCache::shared().thumbnail(
        m_url, m_maxSize, [self = QPointer<ThumbnailImage>(this), task](std::optional<QImage> image) {
            if (!self) {
                return;
            }
            // Checked here, on the main thread where the image is set, so
            // a full image that came first always stays.
            if (image && !task->cancelled && !self->m_showsFullSize) {
                self->setImage(*image);
            }
            emit self->thumbnailTaskFinished();
        });
}

void ThumbnailImage::startFullSizeTask() {
    ThumbnailCache& cache = ThumbnailCache::shared();
    cache.logger().debug("Rendering full-size image for %s", m_url.fileName());
    cache.fullImage(m_url, [self = QPointer<ThumbnailImage>(this)](std::optional<QImage> image) {
        if (!self) {
            return;
        }
        if (image) {
            if (self->m_thumbnailTask) {
                self->m_thumbnailTask->cancelled = true;
            }
            // Set before the image, so any thumbnail that completes later skips it.
            self->m_showsFullSize = true;
            self->setImage(*image);
        }
        emit self->fullSizeTaskFinished();
    });
}

void ThumbnailImage::setImage(const QImage& image) {
    m_image = image;
    update();
    emit imageChanged();
}

void ThumbnailImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_image && !m_image->isNull()) {
        // Fits and centres the image: a 200×100 image in an 80×80 widget draws at 80×40, starting
        // at y 20.
        const QSize fitted = m_image->size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, *m_image);
        return;
    }
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    // The placeholder symbol fills the largest centred square; a widget with no area draws
    // nothing.
    const int extent = std::min(width(), height());
    if (extent <= 0) {
        return;
    }
    const QImage symbol =
        symbolImage(QStringLiteral("photo"), QSize(extent, extent), secondary, devicePixelRatioF());
    painter.drawImage(QPoint((width() - extent) / 2, (height() - extent) / 2), symbol);
}

} // namespace TessUIExtensions
