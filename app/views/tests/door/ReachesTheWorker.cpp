// Compiled as view code by house.view_door; must not compile: a view that takes the
// worker's header to reach the worker, and its queue, behind the status it follows.
#include "app/document/worker/SessionWorker.h"
#include "app/views/ViewContext.h"

namespace Tessery {

void reachesTheWorker(const ViewContext& context) {
    auto* worker = qobject_cast<SessionWorker*>(context.edits().status()->parent());
    worker->dbQueue().write([](Platform::Sql::Database&) {});
}

} // namespace Tessery
