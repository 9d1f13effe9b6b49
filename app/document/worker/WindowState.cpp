/*
 * Keeps the window's navigation under a mutex that any thread may use, and its working and request
 * flags on the main thread only. Each setter compares first and signals only on a change. working
 * follows a counter, so overlapping operations keep it raised until the last one ends.
 */
#include "app/document/worker/WindowState.h"

#include "platform/concurrency/MutexLocker.h"

#include <QThread>
#include <utility>

namespace Tessery {

ContentViewSelection WindowState::navigation() const {
    const Platform::MutexLocker lock(m_navigationMutex);
    return m_navigation;
}

void WindowState::setNavigation(const ContentViewSelection& selection) {
    {
        const Platform::MutexLocker lock(m_navigationMutex);
        if (m_navigation == selection) {
            return;
        }
        m_navigation = selection;
    }
    // Emitted after the lock is released, so a slot that calls navigation() does not wait on a
    // lock still held here.
    announce(&WindowState::navigationChanged);
}

void WindowState::setWorking(bool value) {
    if (std::exchange(m_working, value) != value) {
        emit workingChanged();
    }
}

void WindowState::raise(WindowRequest request) {
    Platform::assertMainThread();
    setRaised(request, true);
}

void WindowState::setRaised(WindowRequest request, bool value) {
    if (std::exchange(m_requests.at(static_cast<std::size_t>(request)), value) != value) {
        emit requestChanged(request);
    }
}

void WindowState::beginWorking() {
    ++m_workingCount;
    setWorking(true);
}

void WindowState::endWorking() {
    // Extra endWorking calls stop at zero instead of going negative, and working then stays false.
    if (m_workingCount > 0) {
        --m_workingCount;
    }
    setWorking(m_workingCount > 0);
}

void WindowState::announce(void (WindowState::*signal)()) {
    // A task thread's change is queued to this object's thread, so every signal reaches its slots
    // on one thread.
    if (QThread::currentThread() == thread()) {
        emit(this->*signal)();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection);
}

} // namespace Tessery
