// Compiled as view code by house.view_door; must not compile: a view that opens a
// transaction on the queue its edits hold.
#include "app/views/ViewContext.h"

namespace Tessery {

void reachesTheQueue(const ViewContext& context) {
    context.edits().queue().write([](Platform::Sql::Database&) {});
}

} // namespace Tessery
