// Compiled as view code by house.view_door; must not compile: a view that keeps the face
// its edits hand out as the room itself, which the worker takes with it when it goes.
#include "app/views/ViewContext.h"

namespace Tessery {

DocumentActions::Indexing& keepsARoomsFace(const ViewContext& context) {
    DocumentActions::Indexing& kept = context.edits().indexing();
    return kept;
}

} // namespace Tessery
