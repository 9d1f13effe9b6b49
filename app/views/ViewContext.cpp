#include "app/views/ViewContext.h"

#include "app/document/DocumentEdits.h"
#include "app/document/SessionWorker.h"

namespace Tessery {

DocumentEdits ViewContext::edits() const {
    return DocumentEdits(worker ? &worker->dbQueue() : nullptr);
}

} // namespace Tessery
