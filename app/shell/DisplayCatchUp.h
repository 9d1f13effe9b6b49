#pragma once

#include <functional>

class QObject;

namespace Tessery {

// Calls `then` in `context`'s thread once the display server has handled every request
// this process sent it so far, without waiting for it on this thread: a window that
// paints over a frame the server still copies, or asks it anything, waits until the
// server has caught up. Where there is no display server to ask, `then` runs in the
// next turn. Should the server not answer within a second, `then` runs all the same.
void afterDisplayCaughtUp(QObject* context, std::function<void()> then);

} // namespace Tessery
