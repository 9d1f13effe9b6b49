// Compiled as view code by house.view_door; must not compile: a view that takes the
// focused window's edits for itself instead of being handed a focused document.
#include "app/views/menus/FocusedDocument.h"

namespace Tessery {

void findsTheFocusedDocument() {
    if (const auto edits = FocusedDocument::shared().edits()) {
        edits->window().setNavigation(ContentViewSelection::section(ContentViewSelection::Kind::overview));
    }
}

} // namespace Tessery
