// Compiled as view code by house.view_door; must not compile: a view that makes edits
// of its own over a queue it came by.
#include "app/views/ViewContext.h"

namespace Tessery {

DocumentEdits makesEdits(Platform::Sql::DatabaseQueue& queue, SessionWorker& worker) {
    return DocumentEdits(queue, worker, nullptr);
}

} // namespace Tessery
