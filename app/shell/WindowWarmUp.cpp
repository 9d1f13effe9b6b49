#include "app/shell/WindowWarmUp.h"

#include "app/data/formatting/DateFormatStyle.h"
#include "app/data/formatting/NumberFormat.h"
#include "platform/concurrency/ThreadPool.h"

#include <QAccessible>
#include <QBackingStore>
#include <QDateTime>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace Tessery {

namespace {

// The application font as the views write with it: plain, bold, the sidebar's smaller
// size and the fixed-pitch digits of counts.
std::vector<QFont> windowFonts() {
    const QFont font = QGuiApplication::font();
    QFont bold = font;
    bold.setBold(true);
    QFont small = font;
    if (font.pointSizeF() > 0) {
        small.setPointSizeF(font.pointSizeF() * 0.85);
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pointSizeF() > 0) {
        fixed.setPointSizeF(font.pointSizeF());
    }
    return {font, bold, small, fixed};
}

void loadFontEngine(const QFont& font) {
    QFontMetrics(font).boundingRect(QStringLiteral("Shotlist Overview 0123456789 %…"));
}

void warmFontEngines() {
    for (const QFont& font : windowFonts()) {
        loadFontEngine(font);
    }
}

// Runs `steps` from `next` on, each in an event-loop turn of its own.
void runInTurns(QObject* context, std::shared_ptr<const std::vector<std::function<void()>>> steps,
                std::size_t next) {
    if (next >= steps->size()) {
        return;
    }
    QTimer::singleShot(0, context, [context, steps = std::move(steps), next]() mutable {
        (*steps)[next]();
        runInTurns(context, std::move(steps), next + 1);
    });
}

} // namespace

void warmMainThread(QObject* context) {
    std::vector<std::function<void()>> steps;
    for (const QFont& font : windowFonts()) {
        steps.emplace_back([font] { loadFontEngine(font); });
    }
    // The accessibility bridge, which the first window's show would otherwise connect.
    steps.emplace_back([] { QAccessible::isActive(); });
    runInTurns(context, std::make_shared<const std::vector<std::function<void()>>>(std::move(steps)), 0);
}

void warmWindowResources() {
    // The sizes of the sidebar's rows are the first text a window measures: the font
    // database is read and each font matched, with its fallbacks.
    QFontDatabase::families();
    warmFontEngines();
    // The inspector's first percentage and date load ICU's data for the locale.
    formatPercent(0.5);
    DateFormatStyle::standard().format(QDateTime::currentDateTime());
    // The style's icons are read through the image readers, whose plugins are looked up once.
    QImageReader::supportedImageFormats();
}

void mapBackingStore(QWidget& window) {
    QBackingStore* store = window.backingStore();
    if (store == nullptr || !window.isWindow()) {
        return;
    }
    // The size the first paint asks for, which then keeps this store.
    store->resize(window.size());
    QPaintDevice* device = store->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) {
        return;
    }
    const auto* image = static_cast<const QImage*>(device);
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(image->constBits()) / page * page;
    const auto end =
        reinterpret_cast<std::uintptr_t>(image->constBits()) + std::uintptr_t(image->sizeInBytes());
    // Only the kernel touches the pages: their content stays the main thread's. A store
    // resized meanwhile leaves the range unmapped, and the call fails harmlessly.
    Platform::startInThreadPool(
        [start, end] { ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE); });
}

} // namespace Tessery
