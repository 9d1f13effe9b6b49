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
        // Queued, so it is seen also when the work ends before the loop has started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace Platform
