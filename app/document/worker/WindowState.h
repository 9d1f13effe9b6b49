#pragma once

#include "app/document/ContentViewSelection.h"
#include "app/document/DocumentActions.h"
#include "app/document/WindowRequest.h"
#include "app/document/worker/WorkerSide.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/ThreadRole.h"

#include <QObject>
#include <array>

namespace Tessery {

// The state of the document's window the worker keeps: what it shows, which sheet it
// presents and whether an operation is running. Each property
// announces a change with its signal, and only a write that changes the value announces;
// every signal is emitted on the thread the state lives on (the worker's), also for a
// value a task wrote.
class WindowState : public QObject, private DocumentActions::Window {
    Q_OBJECT

public:
    // The face a view starts this room's operations through, the only way to it.
    DocumentActions::Window& face() { return *this; }
    WindowState() = default;

    // Any thread: the tasks of the editing and report operations read it too.
    ContentViewSelection navigation() const EXCLUDES(m_navigationMutex);
    void setNavigation(const ContentViewSelection& selection) override EXCLUDES(m_navigationMutex);

    // The window's flags, main thread only; a getter is where a view asks, so it tells
    // the analysis itself.
    // Raised and lowered through beginWorking/endWorking.
    bool working() const {
        Platform::assertMainThread();
        return m_working;
    }
    // Whether the window is asked to present or run `request`.
    bool raised(WindowRequest request) const {
        Platform::assertMainThread();
        return m_requests.at(static_cast<std::size_t>(request));
    }
    void setRaised(WindowRequest request, bool value) REQUIRES(Platform::mainThread);
    // Asks the window to present or run `request`. Main thread.
    void raise(WindowRequest request) override;

    // Raises `working` for one long operation and lowers it when the last running one
    // ends, so the first of two operations to finish does not hide the other's
    // progress. Main thread only, before the operation's task starts: the window ends
    // its editing when the flag rises, while the database queue is still free.
    void beginWorking() REQUIRES(Platform::mainThread);
    void endWorking() REQUIRES(Platform::mainThread);

signals:
    void navigationChanged();
    void workingChanged();
    void requestChanged(Tessery::WindowRequest request);

private:
    // Emitted at once on the state's own thread, else queued there (dropped once the state
    // has gone).
    void announce(void (WindowState::*signal)());
    void setWorking(bool value) REQUIRES(Platform::mainThread);

    mutable Platform::Mutex m_navigationMutex;
    ContentViewSelection m_navigation GUARDED_BY(m_navigationMutex);
    bool m_working GUARDED_BY(Platform::mainThread) = false;
    std::array<bool, windowRequestCount> m_requests GUARDED_BY(Platform::mainThread){};
    int m_workingCount GUARDED_BY(Platform::mainThread) = 0;
};

} // namespace Tessery
