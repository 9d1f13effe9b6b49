/*
 * Gives views a read-only window on the worker's state: the constructor relays the window's and
 * backlog's change signals as its own, and each getter reads through a guarded pointer, falling
 * back to an empty selection, zero or false once the object it follows is destroyed.
 */
#include "app/document/SessionStatus.h"

#include "app/document/worker/LiveBacklog.h"
#include "app/document/worker/WindowState.h"
#include "app/document/worker/WorkerState.h"
#include "session_core/indexing/OutputFolderIndexer.h"

namespace Tessery {

SessionStatus::SessionStatus(const QObject& worker, const WorkerState& state, const WindowState& window,
                             const LiveBacklog& backlog)
    : m_worker(&worker)
    , m_state(&state)
    , m_window(&window)
    , m_backlog(&backlog) {
    connect(&window, &WindowState::navigationChanged, this, &SessionStatus::navigationChanged);
    connect(&backlog, &LiveBacklog::pendingLiveEventsChanged, this, &SessionStatus::pendingLiveEventsChanged);
    connect(&backlog, &LiveBacklog::catchingUpChanged, this, &SessionStatus::catchingUpChanged);
}

ContentViewSelection SessionStatus::navigation() const {
    return m_window ? m_window->navigation() : ContentViewSelection{};
}

int SessionStatus::pendingLiveEvents() const {
    return m_backlog ? m_backlog->pendingLiveEvents() : 0;
}

bool SessionStatus::catchingUp() const {
    return m_backlog && m_backlog->catchingUp();
}

std::optional<QUrl> SessionStatus::databaseURL() const {
    // The raw state pointer is guarded by the worker's pointer, since the state is the worker's
    // own and goes with it.
    return m_worker ? m_state->databaseURL() : std::nullopt;
}

std::optional<QUrl> SessionStatus::baseURL() const {
    // Derived from databaseURL(), so it is absent whenever that is, including after the worker has
    // gone.
    return Keelstone::documentBaseURL(databaseURL());
}

} // namespace Tessery
