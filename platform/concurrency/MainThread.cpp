#include "platform/concurrency/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <memory>

namespace Platform {

void runOnMain(std::function<void()> task) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        qWarning("runOnMain called without an application object; the task is dropped");
        return;
    }
    // Qt orders what the poster did before with what the main thread does after the task
    // through a lock inside Qt, which ThreadSanitizer cannot see: the release here and the
    // acquire before the task say the same to it, so a value built off main and handed
    // over (a list read on a queue) is not taken for a race when main reads it later.
    struct Handover {
        std::function<void()> task;
        // Set by the poster once the task is in place; read by main before it runs it.
        std::atomic<bool> posted{false};
    };
    const auto handover = std::make_shared<Handover>();
    handover->task = std::move(task);
    handover->posted.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(
        app,
        [handover] {
            if (handover->posted.load(std::memory_order_acquire)) {
                handover->task();
            }
        },
        Qt::QueuedConnection);
}

bool isMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace Platform
