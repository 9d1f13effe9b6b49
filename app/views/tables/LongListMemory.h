#pragma once

namespace Tessery {

class ObservedDocument;

// A table of at least this many rows is a long list: reading it, and letting it go,
// leaves tens of megabytes free in the heap's arenas.
inline constexpr int longListRows = 10000;

// Hands the heap's free pages back to the system once the document's queue has run what
// it holds now: a view that lets go of a long list calls it when it goes, so that the
// observation's copy, ended with the view on that queue, is freed first.
void returnFreedMemoryAfterQueue(const ObservedDocument& document);

} // namespace Tessery
