#pragma once

#include <memory>

namespace Platform {

// Hands the heap's free pages back to the system, on a thread of its own. The allocator
// keeps what is freed in the arena of the thread that allocated it: a long list read on
// one database reader and then let go stays resident there while the next is read on
// another, so every reader's arena would come to hold a list's worth. Calls made while
// one is waiting to run are that one.
void returnFreedMemory();

// Keeps the allocator's thresholds where they start, for a process that holds long lists
// for a while and lets them go: by default each block of more than 128 KiB freed raises
// the size from which blocks are mapped on their own to its size (up to 32 MiB), and the
// free space a thread's arena keeps at its end to twice that. After one long list, the
// next ones are carved from the arenas of the threads that read them, and each arena keeps
// tens of MiB at its end, which returnFreedMemory() cannot hand back. Fixed, a large block
// goes back to the system when it is freed, and an arena's end past 128 KiB too. Call it
// once, at start.
void keepAllocatorThresholdsFixed();

// Lets go of `held` on that same thread, then hands the free pages back: for a long
// list whose freeing would hold up the caller's thread.
void releaseAndReturnFreedMemory(std::shared_ptr<const void> held);

} // namespace Platform
