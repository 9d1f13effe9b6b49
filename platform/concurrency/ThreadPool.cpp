#include "platform/concurrency/ThreadPool.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#define TESSERY_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TESSERY_THREAD_SANITIZER 1
#endif
#endif

#ifdef TESSERY_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace Platform {

namespace {

// The hand-over of a task through Qt's queue, whose lock (inside Qt, which is not built
// with the sanitizer) orders the two threads.
void handOver([[maybe_unused]] void* task) {
#ifdef TESSERY_THREAD_SANITIZER
    __tsan_release(task);
#endif
}

void takeOver([[maybe_unused]] void* task) {
#ifdef TESSERY_THREAD_SANITIZER
    __tsan_acquire(task);
#endif
}

// Qt paints large fills and converts large images in parallel on its global pool, and the
// main thread waits for those pieces: were our tasks, which may wait long on a document,
// on that pool too, a window's paint could wait for them. Ours run on a pool of their own,
// which, as the global one, is waited for as the application object goes.
QThreadPool& taskPool() {
    static QThreadPool pool;
    static const bool waitedForAtExit = [] {
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    static_cast<void>(waitedForAtExit);
    return pool;
}

} // namespace

void startInThreadPool(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    handOver(owned.get());
    taskPool().start([raw = owned.release()] {
        takeOver(raw);
        const std::unique_ptr<std::function<void()>> body(raw);
        (*body)();
    });
}

bool waitForThreadPool(int timeoutMs) {
    return taskPool().waitForDone(timeoutMs);
}

} // namespace Platform
