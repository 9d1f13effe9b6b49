#pragma once

// The worker's own: a view reaches the document through its ViewContext. One refusal
// per file, whichever of the worker's headers it came by first.
#if defined(TESSERY_VIEW_CODE) && !defined(TESSERY_VIEW_REFUSED)
#define TESSERY_VIEW_REFUSED
#error "a view reaches the document through its ViewContext, never through the worker's rooms"
#endif

namespace Platform {
class Logger;
}

namespace Tessery {

// The log the worker and each of its rooms write to, under one category.
const Platform::Logger& workerLog();

} // namespace Tessery
