/*
 * Navigation may be read and written from any thread under its mutex, and its change is announced
 * on the state's own thread. The window flags belong to the main thread and share storeMainFlag,
 * which signals only when the value really changes. `working` follows a count of running
 * operations instead of being set directly.
 */
#include "app/document/WindowState.h"

#include "platform/concurrency/MutexLocker.h"

#include <QThread>
#include <utility>

namespace Tessery {

// Returns a copy taken under the lock, so a caller on another thread keeps no reference into the
// guarded value.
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
    // Announced after the lock is released, so a slot that reads navigation() does not wait on a
    // lock this call still holds.
    announce(&WindowState::navigationChanged);
}

void WindowState::setWorking(bool value) {
    storeMainFlag(m_working, value, &WindowState::workingChanged);
}
void WindowState::setShowSettings(bool value) {
    storeMainFlag(m_showSettings, value, &WindowState::showSettingsChanged);
}
void WindowState::setPresentFileImporter(bool value) {
    storeMainFlag(m_presentFileImporter, value, &WindowState::presentFileImporterChanged);
}
void WindowState::setPresentShotImporter(bool value) {
    storeMainFlag(m_presentShotImporter, value, &WindowState::presentShotImporterChanged);
}
void WindowState::setPresentReportExporter(bool value) {
    storeMainFlag(m_presentReportExporter, value, &WindowState::presentReportExporterChanged);
}
void WindowState::setPresentWizard(bool value) {
    storeMainFlag(m_presentWizard, value, &WindowState::presentWizardChanged);
}
void WindowState::setRunIndexing(bool value) {
    storeMainFlag(m_runIndexing, value, &WindowState::runIndexingChanged);
}

void WindowState::beginWorking() {
    ++m_workingCount;
    setWorking(true);
}

// The count never drops below zero. With two operations begun and one ended, the count is 1 and
// `working` stays true.
void WindowState::endWorking() {
    if (m_workingCount > 0) {
        --m_workingCount;
    }
    setWorking(m_workingCount > 0);
}

void WindowState::storeMainFlag(bool& field, bool value, void (WindowState::*signal)()) {
    // std::exchange hands back the old value, so the signal fires only when the stored flag
    // actually changed.
    if (std::exchange(field, value) != value) {
        emit(this->*signal)();
    }
}

void WindowState::announce(void (WindowState::*signal)()) {
    // A write on the state's own thread emits at once. A write from any other thread queues the
    // emission to run in the state's thread instead.
    if (QThread::currentThread() == thread()) {
        emit(this->*signal)();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection);
}

} // namespace Tessery
