#include "platform/concurrency/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace Platform {

void runOnMain(std::function<void()> task) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        qWarning("runOnMain called without an application object; the task is dropped");
        return;
    }
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

bool isMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace Platform
