#pragma once

#include <functional>

namespace Platform {

// Runs `task` on the application's own thread pool (not Qt's global one, which Qt's
// painting waits on) and returns at once. Everything the caller did
// before happens before the task, as Qt's own queue lock orders it; here it is also told
// to ThreadSanitizer, which cannot see inside Qt.
void startInThreadPool(std::function<void()> task);

// Waits at most `timeoutMs` until every task started by startInThreadPool has ended;
// whether they all did.
bool waitForThreadPool(int timeoutMs);

} // namespace Platform
