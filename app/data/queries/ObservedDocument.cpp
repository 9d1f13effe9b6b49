/*
 * Queues work onto the document's database queue on the main thread's next event-loop turn.
 */
#include "app/data/queries/ObservedDocument.h"

#include "platform/sql/DatabaseQueue.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace Tessery {

void ObservedDocument::afterQueue(std::function<void()> work) const {
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [core = std::weak_ptr(m_queue->core()), work = std::move(work)] {
                           if (const auto strong = core.lock()) {
                               strong->queue->async(work);
                           }
                       });
}

} // namespace Tessery
