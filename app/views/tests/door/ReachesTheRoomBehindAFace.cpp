// Compiled as view code by house.view_door; must not compile: a view that casts the face
// its edits hand out back to the worker's room behind it, to start what no view may.
#include "app/document/worker/WindowState.h"
#include "app/views/ViewContext.h"
#include "platform/concurrency/MainThread.h"

namespace Tessery {

void reachesTheRoomBehindAFace(const ViewContext& context) {
    Platform::assertMainThread();
    static_cast<WindowState&>(context.edits().window()).beginWorking();
}

} // namespace Tessery
