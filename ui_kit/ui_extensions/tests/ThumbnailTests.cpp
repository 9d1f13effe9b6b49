/*
 * Exercises the thumbnail cache and the thumbnail view against files written into a fresh
 * temporary folder: a two-coloured JPEG (optionally tagged with an EXIF orientation through the
 * external exiftool program), arbitrary bytes, and a raw file from the DNG fixture. Tests call the
 * process-wide ThumbnailCache::shared() directly or go through ThumbnailImage views and wait for
 * their task signals. Because each test gets its own QTemporaryDir, file URLs differ between
 * tests, so entries left in the shared cache by one test never match another's. Log output of the
 * "tess-ui-extensions" subsystem is captured to check which decoding steps ran.
 */
#include "DngFixture.h"
#include "QtPrinters.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/ui_extensions/ThumbnailCache.h"
#include "ui_kit/ui_extensions/ThumbnailImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TessUIExtensions;

namespace {

class ThumbnailTest : public ::testing::Test {
protected:
    // Stops the test at once if the temporary folder could not be created, since every helper
    // writes into it.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // A 400 × 200 JPEG, red on the left half and blue on the right.
    QUrl makeJpeg(const QString& name, int orientation = 0) {
        // At 400 × 200, a size of 64 bounds the long side: a plain thumbnail comes out 64 × 32,
        // and a quarter turn makes it 32 × 64.
        QImage image(400, 200, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 200, 200, Qt::red);
        painter.fillRect(200, 0, 200, 200, Qt::blue);
        painter.end();
        const QString path = QDir(folder.path()).filePath(name);
        // Quality 95 keeps the two halves close to pure red and blue, so probes away from the
        // middle boundary pass isRed/isBlue.
        EXPECT_TRUE(image.save(path, "JPEG", 95));
        if (orientation != 0) {
            // exiftool must be on the PATH; "Orientation#" writes the raw numeric tag value, and
            // any failure reports exiftool's stderr.
            QProcess exiftool;
            exiftool.start(QStringLiteral("exiftool"),
                           {QStringLiteral("-overwrite_original"),
                            QStringLiteral("-Orientation#=%1").arg(orientation), path});
            EXPECT_TRUE(exiftool.waitForFinished(30000));
            EXPECT_EQ(exiftool.exitCode(), 0) << exiftool.readAllStandardError().toStdString();
        }
        return QUrl::fromLocalFile(path);
    }

    // The QFile closes when it goes out of scope here, so the bytes are on disk before any test
    // reads the file.
    QUrl makeFile(const QString& name, const QByteArray& contents) {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return QUrl::fromLocalFile(path);
    }

    // Loose thresholds absorb JPEG colour drift while still telling the two halves apart.
    static bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qBlue(pixel) < 60; }
    static bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 60; }

    QTemporaryDir folder;
};

// The probes at y = 8 and y = 56 sit well inside the top and bottom halves of the 32 × 64 result.
TEST_F(ThumbnailTest, rotatedJpegComesOutUpright) {
    const QUrl url = makeJpeg(QStringLiteral("rotated.jpg"), 6);
    const std::optional<QImage> thumbnail = ThumbnailCache::shared().createThumbnail(url, 64);
    ASSERT_TRUE(thumbnail);
    // Orientation 6 turns the stored image right: the red left half is on top.
    EXPECT_EQ(thumbnail->size(), QSize(32, 64));
    EXPECT_TRUE(isRed(thumbnail->pixel(16, 8)));
    EXPECT_TRUE(isBlue(thumbnail->pixel(16, 56)));
}

// The full image is not scaled: 400 × 200 turned a quarter gives 200 × 400.
TEST_F(ThumbnailTest, fullImageIsUprightToo) {
    const QUrl url = makeJpeg(QStringLiteral("rotated.jpg"), 6);
    const std::optional<QImage> full = ThumbnailCache::shared().loadFullImage(url);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), QSize(200, 400));
}

TEST_F(ThumbnailTest, viewShowsAndCachesTheThumbnail) {
    Platform::assertMainThread();
    const QUrl url = makeJpeg(QStringLiteral("plain.jpg"));
    Platform::LogCapture capture(QStringLiteral("tess-ui-extensions"));
    ThumbnailImage view(url, 64, false);
    // No image before showing; the thumbnail only arrives after show() and the finished signal.
    EXPECT_FALSE(view.image());
    QSignalSpy finished(&view, &ThumbnailImage::thumbnailTaskFinished);
    view.show();
    ASSERT_TRUE(Testing::waitUntil([&] { return finished.count() == 1; }));
    ASSERT_TRUE(view.image());
    EXPECT_EQ(view.image()->size(), QSize(64, 32));
    EXPECT_TRUE(ThumbnailCache::shared().cachedThumbnail(url, 64));
    // The file path appears as "<private>" in the captured message.
    EXPECT_EQ(capture.messages(), QStringList{QStringLiteral("Creating 64 thumbnail for <private> ")});

    // A second view starts with the cached thumbnail on its first frame.
    ThumbnailImage again(url, 64, false);
    // This view has the image before it is shown, taken from the cache filled by the first view.
    ASSERT_TRUE(again.image());
    EXPECT_EQ(again.image()->size(), QSize(64, 32));
    QSignalSpy againFinished(&again, &ThumbnailImage::thumbnailTaskFinished);
    again.show();
    ASSERT_TRUE(Testing::waitUntil([&] { return againFinished.count() == 1; }));
    // The second view still runs a task, which this time only reports the cached image.
    EXPECT_EQ(capture.messages().last(), QStringLiteral("Returning cached 64 image for <private> "));
}

// Each view finishes before the next starts, so the cache ends up holding one image per requested
// size, keyed by size.
TEST_F(ThumbnailTest, sizesAreCachedSeparately) {
    Platform::assertMainThread();
    const QUrl url = makeJpeg(QStringLiteral("sizes.jpg"));
    std::vector<std::unique_ptr<ThumbnailImage>> views;
    for (const int size : {64, 256, 128}) {
        views.push_back(std::make_unique<ThumbnailImage>(url, size, false));
        QSignalSpy finished(views.back().get(), &ThumbnailImage::thumbnailTaskFinished);
        views.back()->show();
        ASSERT_TRUE(Testing::waitUntil([&] { return finished.count() == 1; }));
    }
    const std::map<int, QImage> entries = ThumbnailCache::shared().entries(url);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at(256).size(), QSize(256, 128));
    EXPECT_EQ(entries.at(128).size(), QSize(128, 64));
}

// Covers a file with a .jpg name but text contents, and a path that does not exist; both must end
// both tasks without an image.
TEST_F(ThumbnailTest, nonImageLeavesThePlaceholderAndNoCachedImage) {
    Platform::assertMainThread();
    const QUrl url = makeFile(QStringLiteral("notes.jpg"), "not an image at all");
    const QUrl missing = QUrl::fromLocalFile(QDir(folder.path()).filePath(QStringLiteral("missing.png")));
    for (const QUrl& target : {url, missing}) {
        ThumbnailImage view(target, 64, true);
        QSignalSpy thumbnail(&view, &ThumbnailImage::thumbnailTaskFinished);
        QSignalSpy full(&view, &ThumbnailImage::fullSizeTaskFinished);
        // A nonzero size gives grab() an area to paint the placeholder into.
        view.resize(64, 64);
        view.show();
        ASSERT_TRUE(Testing::waitUntil([&] { return thumbnail.count() == 1 && full.count() == 1; }));
        EXPECT_FALSE(view.image());
        // The cache knows the URL yet stores no image for it.
        EXPECT_TRUE(ThumbnailCache::shared().holds(target));
        EXPECT_TRUE(ThumbnailCache::shared().entries(target).empty());
        // Drawing the placeholder works too.
        EXPECT_FALSE(view.grab().isNull());
    }
}

TEST_F(ThumbnailTest, rawFileGivesItsEmbeddedPreviewUpright) {
    const QUrl url = makeFile(QStringLiteral("capture.dng"), DngFixture::make());
    const std::optional<QImage> thumbnail = ThumbnailCache::shared().createThumbnail(url, 64);
    ASSERT_TRUE(thumbnail);
    // The 16 × 8 preview, turned right by its orientation: red on top.
    EXPECT_EQ(thumbnail->size(), QSize(8, 16));
    EXPECT_TRUE(isRed(thumbnail->pixel(4, 2)));
    EXPECT_TRUE(isBlue(thumbnail->pixel(4, 13)));
    const std::optional<QImage> bounded = ThumbnailCache::shared().createThumbnail(url, 4);
    ASSERT_TRUE(bounded);
    // A limit of 4 halves the 8 × 16 preview to 2 × 4.
    EXPECT_EQ(bounded->size(), QSize(2, 4));
    const std::optional<QImage> full = ThumbnailCache::shared().loadFullImage(url);
    ASSERT_TRUE(full);
    // The full image, 24 × 32, is larger than the preview, so it is not taken from the preview.
    EXPECT_EQ(full->size(), QSize(24, 32));
}

TEST_F(ThumbnailTest, unreadableRawFileGivesNoThumbnail) {
    // 4096 copies of one byte under a raw-file extension must give neither a thumbnail nor a full
    // image.
    const QUrl url = makeFile(QStringLiteral("broken.cr2"), QByteArray(4096, '\x5a'));
    EXPECT_FALSE(ThumbnailCache::shared().createThumbnail(url, 64));
    EXPECT_FALSE(ThumbnailCache::shared().loadFullImage(url));
}

TEST_F(ThumbnailTest, fullImageReplacesTheThumbnail) {
    const QUrl url = makeJpeg(QStringLiteral("full.jpg"));
    ThumbnailImage view(url, 64, true);
    QSignalSpy full(&view, &ThumbnailImage::fullSizeTaskFinished);
    view.show();
    ASSERT_TRUE(Testing::waitUntil([&] { return full.count() == 1; }));
    ASSERT_TRUE(view.image());
    // The full image at its own 400 × 200 size replaces the 64 × 32 thumbnail in the view.
    EXPECT_EQ(view.image()->size(), QSize(400, 200));
    EXPECT_TRUE(view.showsFullSize());
}

TEST_F(ThumbnailTest, everyAppearanceDecodesTheFullImageAgain) {
    const QUrl url = makeJpeg(QStringLiteral("again.jpg"));
    Platform::LogCapture capture(QStringLiteral("tess-ui-extensions"));
    for (int appearance = 0; appearance < 2; ++appearance) {
        ThumbnailImage view(url, 64, true);
        QSignalSpy full(&view, &ThumbnailImage::fullSizeTaskFinished);
        view.show();
        ASSERT_TRUE(Testing::waitUntil([&] { return full.count() == 1; }));
        EXPECT_TRUE(view.showsFullSize());
    }
    // Two appearances log two loads and two renders, so full-size images are decoded again each
    // time rather than cached.
    EXPECT_EQ(capture.messages().count(QStringLiteral("Loading image from <private> ")), 2);
    EXPECT_EQ(capture.messages().count(QStringLiteral("Rendering full-size image for <private>")), 2);
}

TEST_F(ThumbnailTest, thumbnailFinishingAfterTheFullImageNeverReplacesIt) {
    Platform::assertMainThread();
    const QUrl url = makeJpeg(QStringLiteral("late.jpg"));
    ThumbnailImage view(url, 64, true);
    QSignalSpy full(&view, &ThumbnailImage::fullSizeTaskFinished);
    QSignalSpy thumbnail(&view, &ThumbnailImage::thumbnailTaskFinished);
    // The tasks are started directly, without show(), to force the full image to finish first.
    view.startFullSizeTask();
    ASSERT_TRUE(Testing::waitUntil([&] { return full.count() == 1; }));
    view.startThumbnailTask();
    ASSERT_TRUE(Testing::waitUntil([&] { return thumbnail.count() == 1; }));
    ASSERT_TRUE(view.image());
    // The view keeps the 400 × 200 full image even though the thumbnail finished afterwards.
    EXPECT_EQ(view.image()->size(), QSize(400, 200));
    // The thumbnail is still stored for later views.
    EXPECT_TRUE(ThumbnailCache::shared().cachedThumbnail(url, 64));
}

} // namespace
