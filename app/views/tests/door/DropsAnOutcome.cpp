// Compiled as view code by house.view_door; must not compile: a view that drops what its
// edits returned, so a failed write would go untold.
#include "app/views/ViewContext.h"

namespace Tessery {

void dropsAnOutcome(const ViewContext& context) {
    context.edits().updatePatternText(1, QStringLiteral("{Filename}"));
    context.edits().addPattern();
}

} // namespace Tessery
