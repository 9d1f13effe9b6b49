#pragma once

#include <functional>

namespace Platform {

// Posts `task` to the main (GUI) thread's event loop and returns at once, also when
// called on the main thread. Never blocks: the main thread makes synchronous
// database calls, so waiting on it from a queue could deadlock.
void runOnMain(std::function<void()> task);

// Whether the calling thread is the application's main thread.
bool isMainThread();

} // namespace Platform
