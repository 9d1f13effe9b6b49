#pragma once

#include "platform/concurrency/MainThread.h"

#include <QPointer>
#include <functional>
#include <utility>

namespace Tessery {

// Posts `body` to the main thread, where it runs with `room` while the room lives: what a
// task leaves for main is dropped once the worker, and its rooms, have gone.
template <typename Room>
void onMainWhile(Room& room, std::function<void(Room&)> body) {
    Platform::runOnMain([alive = QPointer<Room>(&room), body = std::move(body)] {
        if (alive) {
            body(*alive);
        }
    });
}

} // namespace Tessery
