#pragma once

// The worker's own: a view reaches the document through its ViewContext. One refusal
// per file, whichever of the worker's headers it came by first.
#if defined(TESSERY_VIEW_CODE) && !defined(TESSERY_VIEW_REFUSED)
#define TESSERY_VIEW_REFUSED
#error "a view reaches the document through its ViewContext, never through the worker's rooms"
#endif

#include "app/document/ContentViewSelection.h"
#include "platform/concurrency/Mutex.h"

#include <QObject>

namespace Tessery {

// The state of the document's window the worker keeps: what it shows. Each property
// announces a change with its signal, and only a write that changes the value announces;
// every signal is emitted on the thread the state lives on (the worker's), also for a
// value a task wrote.
class WindowState : public QObject {
    Q_OBJECT

public:
    WindowState() = default;

    // Any thread: the tasks of the editing and report operations read it too.
    ContentViewSelection navigation() const EXCLUDES(m_navigationMutex);
    void setNavigation(const ContentViewSelection& selection) EXCLUDES(m_navigationMutex);

signals:
    void navigationChanged();

private:
    // Emitted at once on the state's own thread, else queued there (dropped once the state
    // has gone).
    void announce(void (WindowState::*signal)());

    mutable Platform::Mutex m_navigationMutex;
    ContentViewSelection m_navigation GUARDED_BY(m_navigationMutex);
};

} // namespace Tessery
