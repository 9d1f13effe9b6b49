/*
 * Hands out the worker's edits and queries; edits() falls back to DocumentEdits(nullptr) without a
 * worker, while queries() needs one.
 */
#include "app/views/ViewContext.h"

#include "app/document/DocumentEdits.h"
#include "app/document/SessionWorker.h"

namespace Tessery {

DocumentEdits ViewContext::edits() const {
    return worker ? worker->edits() : DocumentEdits(nullptr);
}

ObservedDocument ViewContext::queries() const {
    return worker->queries();
}

} // namespace Tessery
