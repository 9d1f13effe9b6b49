#include "platform/concurrency/ThreadPool.h"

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

} // namespace

void startInThreadPool(std::function<void()> task) {
    auto owned = std::make_unique<std::function<void()>>(std::move(task));
    handOver(owned.get());
    QThreadPool::globalInstance()->start([raw = owned.release()] {
        takeOver(raw);
        const std::unique_ptr<std::function<void()>> body(raw);
        (*body)();
    });
}

} // namespace Platform
