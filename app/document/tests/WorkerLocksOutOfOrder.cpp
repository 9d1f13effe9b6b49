// Compiled by the house.worker_locks test (cmake/CheckAnalysisRefusals.cmake) under
// -Wthread-safety-beta, which expects the analysis to refuse each lock below taken against
// the capture-folder rooms' lock order, and each story told under one of the news's locks,
// and to accept what keeps them. The locks are private to their rooms; the probe reaches
// them as the rooms' owners do. Not part of any target.
#include <QtCore>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#define private public
#include "app/document/worker/CaptureFolderNews.h"
#undef private

#include "platform/concurrency/MutexLocker.h"

namespace {

using namespace Tessery;
using Platform::MutexLocker;

// The news's presence lock is taken over the watch's lock and the news's facts' and
// stories' locks, and the watch's over the backlog's.
void inTheOrder(CaptureFolderNews& news, CaptureFolderWatch& watch, LiveBacklog& backlog) {
    {
        const MutexLocker presence(news.m_presenceMutex);
        const MutexLocker current(watch.m_mutex);
        const MutexLocker followed(backlog.m_mutex);
    }
    {
        const MutexLocker presence(news.m_presenceMutex);
        const MutexLocker holdsNone(news.m_holdsNoneMutex);
    }
    {
        const MutexLocker presence(news.m_presenceMutex);
        const MutexLocker missing(news.m_missingMutex);
    }
    const MutexLocker presence(news.m_presenceMutex);
    const MutexLocker tellings(news.m_tellingsMutex);
}

void againstTheOrder(CaptureFolderNews& news, CaptureFolderWatch& watch, LiveBacklog& backlog) {
    {
        const MutexLocker current(watch.m_mutex);
        const MutexLocker presence(news.m_presenceMutex);
    }
    {
        const MutexLocker followed(backlog.m_mutex);
        const MutexLocker current(watch.m_mutex);
    }
    {
        const MutexLocker followed(backlog.m_mutex);
        const MutexLocker presence(news.m_presenceMutex);
    }
    const MutexLocker tellings(news.m_tellingsMutex);
    const MutexLocker presence(news.m_presenceMutex);
}

// The stories are told once the news holds none of its locks.
void toldOutsideTheLocks(CaptureFolderNews& news) {
    {
        const MutexLocker presence(news.m_presenceMutex);
        news.queuePassed(CaptureFolderNews::folderAwayMessage());
    }
    news.tellQueued();
}

void toldUnderALock(CaptureFolderNews& news) {
    const MutexLocker presence(news.m_presenceMutex);
    news.tellQueued();
}

} // namespace
