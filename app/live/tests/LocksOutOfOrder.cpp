// Compiled by the house.live_roles test (cmake/CheckAnalysisRefusals.cmake) under
// -Wthread-safety-beta, which expects the analysis to refuse each lock below taken against
// the live writer's lock order, and to accept those taken in it. The locks are private to
// their rooms; the probe reaches them as the rooms' owners do. Not part of any target.
#include <QtCore>
#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#define private public
#include "app/live/StorageCoordinator.cpp"
#undef private

namespace {

using namespace Tessery;
using Platform::MutexLocker;

// The loop's sign lock is taken over the catch-up's request lock and the count's report lock.
void signOverTheOthers(LiveEventLoop& loop, LiveCatchUp& catchUp, LivePendingCount& pending) {
    {
        const MutexLocker sign(loop.m_signMutex);
        const MutexLocker request(catchUp.m_mutex);
    }
    const MutexLocker sign(loop.m_signMutex);
    const MutexLocker report(pending.m_reportMutex);
}

void signUnderTheOthers(LiveEventLoop& loop, LiveCatchUp& catchUp, LivePendingCount& pending) {
    {
        const MutexLocker request(catchUp.m_mutex);
        const MutexLocker sign(loop.m_signMutex);
    }
    const MutexLocker report(pending.m_reportMutex);
    const MutexLocker sign(loop.m_signMutex);
}

// A watcher's stream lock is taken over its folder presence's lock.
void streamOverThePresence(StorageCoordinator::Rooms& rooms, LiveFolderPresence& presence) {
    const MutexLocker stream(rooms.streamMutex);
    const MutexLocker ended(presence.m_mutex);
}

void streamUnderThePresence(StorageCoordinator::Rooms& rooms, LiveFolderPresence& presence) {
    const MutexLocker ended(presence.m_mutex);
    const MutexLocker stream(rooms.streamMutex);
}

} // namespace
