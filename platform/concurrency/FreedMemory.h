#pragma once

#include <memory>

namespace Platform {

// Hands the heap's free pages back to the system, on a thread of its own. The allocator
// keeps what is freed in the arena of the thread that allocated it: a long list read on
// one database reader and then let go stays resident there while the next is read on
// another, so every reader's arena would come to hold a list's worth. Calls made while
// one is waiting to run are that one.
void returnFreedMemory();

// Lets go of `held` on that same thread, then hands the free pages back: for a long
// list whose freeing would hold up the caller's thread.
void releaseAndReturnFreedMemory(std::shared_ptr<const void> held);

} // namespace Platform
