#include "app/document/WindowState.h"

#include "platform/concurrency/MutexLocker.h"

#include <QThread>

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
    announce(&WindowState::navigationChanged);
}

void WindowState::announce(void (WindowState::*signal)()) {
    if (QThread::currentThread() == thread()) {
        emit(this->*signal)();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection);
}

} // namespace Tessery
