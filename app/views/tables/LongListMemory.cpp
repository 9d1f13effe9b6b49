#include "app/views/tables/LongListMemory.h"

#include "app/data/queries/ObservedDocument.h"
#include "platform/concurrency/FreedMemory.h"

namespace Tessery {

void returnFreedMemoryAfterQueue(const ObservedDocument& document) {
    // On the next turn of the event loop: the view and its model, deleted after the
    // caller's body, have let go of their rows by then.
    document.afterQueue([] { Platform::returnFreedMemory(); });
}

} // namespace Tessery
