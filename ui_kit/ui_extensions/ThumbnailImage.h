#pragma once

#include "platform/concurrency/ThreadRole.h"

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

namespace TessUIExtensions {

// A preview of an image file: the cached thumbnail at once when there is one, else
// the "photo" symbol; the thumbnail made in the background each time the widget is
// shown; and with `displayFullSize` the full image after it. A thumbnail that
// arrives after the full image never replaces it. Main thread only, as every widget.
class ThumbnailImage : public QWidget {
    Q_OBJECT

public:
    ThumbnailImage(const QUrl& url, int maxSize, bool displayFullSize, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    int maxSize() const { return m_maxSize; }
    bool displayFullSize() const { return m_displayFullSize; }

    const std::optional<QImage>& image() const { return m_image; }
    bool showsFullSize() const { return m_showsFullSize; }

    // The two loading steps that showing the widget starts, in this order.
    void startThumbnailTask() REQUIRES(Platform::mainThread);
    void startFullSizeTask() REQUIRES(Platform::mainThread);

    QSize sizeHint() const override;

signals:
    void imageChanged();
    // A loading step has finished, whether or not it changed the image.
    void thumbnailTaskFinished();
    void fullSizeTaskFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Task {
        bool cancelled = false;
    };

    void setImage(const QImage& image);

    QUrl m_url;
    int m_maxSize;
    bool m_displayFullSize;
    std::optional<QImage> m_image;
    bool m_showsFullSize = false;
    std::shared_ptr<Task> m_thumbnailTask;
};

} // namespace TessUIExtensions
