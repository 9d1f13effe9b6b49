#pragma once

// Included by the shell's headers that hold a window's voice and the focused document: a
// view is handed both (its ViewContext's presenter, the menus' FocusedDocument) and never
// reaches the shell for them. Read once per file, so such a view is refused once.
#ifdef TESSERY_VIEW_CODE
#error "a view is handed its window's presenter and the focused document, never reaches the shell for them"
#endif
