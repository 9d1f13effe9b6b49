#pragma once

#include <functional>

namespace Platform {

// Runs `work` on a thread of its own and returns when it has ended, rethrowing what it
// threw. The work runs under the caller's stop token (currentStopToken), so that what
// stops the caller's work stops it too, and reports to the caller's progress
// (currentWorkProgress). Called on the main thread, the main thread's
// event loop runs meanwhile with user input held back (it arrives afterwards, or at
// once while an OffMainInput lives): windows repaint and deliveries are applied, yet no
// command of the user's starts in the middle of the caller's. Called anywhere else, or
// without an application object, `work` runs on the caller's thread.
void runOffMainThread(const std::function<void()>& work);

// While one lives, runOffMainThread's loop on the main thread takes the user's input as
// it comes, also in a loop already running: for a window the caller shows modal to the
// whole application while the work runs (a progress sheet with a Cancel), which keeps
// the input from every other window. Main thread only.
class OffMainInput {
public:
    OffMainInput();
    ~OffMainInput();
    OffMainInput(const OffMainInput&) = delete;
    OffMainInput& operator=(const OffMainInput&) = delete;
};

} // namespace Platform
