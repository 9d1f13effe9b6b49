/*
 * Keeps a mutex-guarded ProgressValue that the operation changes on its own thread. Every change
 * first checks for cancellation, then posts at most one delivery to the main thread. That delivery
 * reads whatever the value is by then and hands it to the observers, which are added, removed and
 * called only on the main thread.
 */
#include "session_core/indexing/Progress.h"

#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/concurrency/StopToken.h"
#include "platform/concurrency/ThreadRole.h"

namespace Keelstone {

OperationCancelled::OperationCancelled()
    : Platform::Error(QStringLiteral("The operation was cancelled.")) {}

std::shared_ptr<Progress> Progress::make() {
    // The constructor is private, so make_shared cannot reach it and plain new is used inside the
    // member.
    auto progress = std::shared_ptr<Progress>(new Progress());
    progress->m_stop = Platform::currentStopToken();
    return progress;
}

template <typename F>
void Progress::change(F&& apply) {
    // A cancelled change throws before touching the value. Both the token taken in make() and the
    // calling thread's own token are checked.
    if (m_stop.stop_requested() || Platform::currentStopToken().stop_requested()) {
        throw OperationCancelled();
    }
    {
        const Platform::MutexLocker lock(m_mutex);
        apply(m_value);
    }
    // Only the change that flips the flag from false to true posts a delivery. Later changes only
    // update m_value, and that pending delivery picks them up.
    if (!m_deliveryQueued.exchange(true)) {
        // Only a weak pointer is captured: if the Progress is destroyed before the main thread
        // runs this, the delivery is dropped.
        Platform::runOnMain([weak = weak_from_this()] {
            Platform::assertMainThread();
            if (const auto self = weak.lock()) {
                self->deliver();
            }
        });
    }
}

void Progress::deliver() {
    // The flag is lowered before the value is read, so a change that lands after the read posts a
    // fresh delivery and is not lost.
    m_deliveryQueued = false;
    const ProgressValue current = value();
    // Copy first: an observer may remove itself.
    const auto observers = m_observers;
    for (const auto& [id, observer] : observers) {
        observer(current);
    }
}

void Progress::setDescription(const QString& description) {
    change([&](ProgressValue& value) { value.description = description; });
}

void Progress::setAdditionalDescription(const QString& additionalDescription) {
    change([&](ProgressValue& value) { value.additionalDescription = additionalDescription; });
}

void Progress::setTotalUnitCount(std::int64_t total) {
    change([&](ProgressValue& value) { value.totalUnitCount = total; });
}

void Progress::setCompletedUnitCount(std::int64_t completed) {
    change([&](ProgressValue& value) { value.completedUnitCount = completed; });
}

void Progress::incrementCompletedUnitCount(std::int64_t by) {
    change([&](ProgressValue& value) { value.completedUnitCount += by; });
}

ProgressValue Progress::value() const {
    const Platform::MutexLocker lock(m_mutex);
    return m_value;
}

int Progress::addObserver(Observer observer) {
    // Ids start at 1 and only increase, so a removed id is never handed out again.
    const int id = m_nextObserverID++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void Progress::removeObserver(int id) {
    m_observers.erase(id);
}

} // namespace Keelstone
