/*
 * Holds the current progress object in an atomic shared_ptr so any thread may swap or read it, and
 * announces each real change on this object's thread.
 */
#include "app/document/worker/OperationProgress.h"

#include <QThread>

namespace Tessery {

OperationProgress::OperationProgress()
    : m_progress(Keelstone::Progress::make()) {}

std::shared_ptr<Keelstone::Progress> OperationProgress::progress() const {
    return m_progress.load();
}

void OperationProgress::setProgress(std::shared_ptr<Keelstone::Progress> progress) {
    // Comparing the pointer that exchange returns skips the signal when the same object is set
    // again, as withProgress does when a step leaves its own object in place.
    if (m_progress.exchange(progress) == progress) {
        return;
    }
    if (QThread::currentThread() == thread()) {
        emit progressChanged();
        return;
    }
    // Dropped when the room has gone by then.
    QMetaObject::invokeMethod(
        this, [this] { emit progressChanged(); }, Qt::QueuedConnection);
}

} // namespace Tessery
