#include "platform/concurrency/OffMainThread.h"

#include "platform/concurrency/MainThread.h"

#include <QEventLoop>
#include <exception>
#include <thread>

namespace Platform {

void runOffMainThread(const std::function<void()>& work) {
    if (!isMainThread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so it is seen also when the work ends before the loop has started. By
        // name: the call is then made inside Qt, whose queue lock orders it with main,
        // rather than half in this thread where ThreadSanitizer cannot see that lock.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace Platform
