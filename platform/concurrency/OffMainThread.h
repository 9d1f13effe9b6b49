#pragma once

#include <functional>

namespace Platform {

// Runs `work` on a thread of its own and returns when it has ended, rethrowing what it
// threw. Called on the main thread, the main thread's event loop runs meanwhile with
// user input held back (it arrives afterwards): windows repaint and deliveries are
// applied, yet no command of the user's starts in the middle of the caller's. Called
// anywhere else, or without an application object, `work` runs on the caller's thread.
void runOffMainThread(const std::function<void()>& work);

} // namespace Platform
