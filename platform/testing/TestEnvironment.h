#pragma once

#include <QString>
#include <functional>

namespace Testing {

// Points HOME and the XDG folders of this process at a fresh private folder and
// returns it. Called by the test mains before the application object exists.
QString isolateUserFolders();

// Runs the main thread's event loop until `done` returns true or `timeoutMs`
// passes; returns whether `done` became true. The timeout is a bound for a hung test,
// never a measure: generous, as six test runs at once on a loaded machine take long.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 60000);

// Runs the main thread's event loop until what was posted to it before the call has run
// (a call posted now, after it, has); returns whether it did within `timeoutMs`.
bool runPosted(int timeoutMs = 60000);

} // namespace Testing
