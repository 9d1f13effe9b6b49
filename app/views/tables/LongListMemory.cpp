#include "app/views/tables/LongListMemory.h"

#include "platform/concurrency/FreedMemory.h"
#include "platform/sql/DatabaseQueue.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace Tessery {

void returnFreedMemoryAfterQueue(Platform::Sql::DatabaseQueue& queue) {
    // On the next turn of the event loop: the view and its model, deleted after the
    // caller's body, have let go of their rows by then.
    QTimer::singleShot(0, QCoreApplication::instance(), [core = std::weak_ptr(queue.core())] {
        if (const auto strong = core.lock()) {
            strong->queue->async([] { Platform::returnFreedMemory(); });
        }
    });
}

} // namespace Tessery
