#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/ObservedQuery.h"
#include "app/document/MenubarProvider.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"

#include <QPointer>

namespace Tessery {

// The observation lives as long as the worker (or until it fails): the counts of a
// closed document stop being fetched once nothing holds its worker. A new capture
// writes its shot's status as it was: the counts are then kept, not read.
void SessionWorker::observeShotlistCounts() {
    logger().notice("Observing shotlist counts");
    const QUuid document = m_uuid;
    m_shotlistCountsObservation = observe(
        ShotlistCountsQuery{}, *m_dbQueue,
        [document](const Keelstone::ShotlistCounts& counts) {
            Platform::assertMainThread();
            logger().info("Publishing updated shot counts");
            MenubarProvider::shared().updateShotCounts(counts, document);
        },
        [worker = QPointer<SessionWorker>(this)](std::exception_ptr error) {
            logger().error("Encountered error while observing shotlist counts: %{public}s",
                           Platform::describe(error));
            if (worker) {
                worker->m_shotlistCountsObservation.cancel();
            }
        });
}

} // namespace Tessery
