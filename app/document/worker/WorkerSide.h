#pragma once

// Included by every header of the document worker and its rooms, which are the shell's:
// a view holds the document through its ViewContext, never the worker, its rooms or its
// queue. Read once per file, so a view that reaches any of them is refused once.
#ifdef TESSERY_VIEW_CODE
#error "a view reaches the document through its ViewContext, never through the worker or its rooms"
#endif
