#pragma once

#include <functional>

namespace Platform {

// SIGTERM (a logout, a shutdown, `kill`) ends the application's event loops, every
// nested one too, asking nothing and closing no window itself: the process then goes
// through its own end, which writes what it keeps (the settings). `told` runs first, on
// the main thread. The handler only writes to a pipe the main thread watches. Main
// thread, once the application object is made; a later call replaces `told`.
void quitOnTerminate(std::function<void()> told = {});

} // namespace Platform
