#include "app/document/SessionStatus.h"

#include "app/document/SessionWorker.h"

namespace Tessery {

SessionStatus::SessionStatus(const SessionWorker& worker)
    : m_worker(&worker) {
    connect(&worker, &SessionWorker::navigationChanged, this, &SessionStatus::navigationChanged);
    connect(&worker, &SessionWorker::pendingLiveEventsChanged, this,
            &SessionStatus::pendingLiveEventsChanged);
    connect(&worker, &SessionWorker::catchingUpChanged, this, &SessionStatus::catchingUpChanged);
}

ContentViewSelection SessionStatus::navigation() const {
    return m_worker ? m_worker->navigation() : ContentViewSelection{};
}

int SessionStatus::pendingLiveEvents() const {
    return m_worker ? m_worker->pendingLiveEvents() : 0;
}

bool SessionStatus::catchingUp() const {
    return m_worker && m_worker->catchingUp();
}

std::optional<QUrl> SessionStatus::databaseURL() const {
    return m_worker ? m_worker->databaseURL() : std::nullopt;
}

std::optional<QUrl> SessionStatus::baseURL() const {
    return m_worker ? m_worker->baseURL() : std::nullopt;
}

} // namespace Tessery
