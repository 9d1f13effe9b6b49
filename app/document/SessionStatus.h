#pragma once

#include "app/document/ContentViewSelection.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace Tessery {

class LiveBacklog;
class WindowState;
class WorkerState;

// What a view may know of the document's worker: the state it shows and the signals that
// announce it, read only, from the rooms that keep it. It hands out neither the worker,
// its rooms nor its queue, and is no child of the worker, so a view holding it can follow
// the document without reaching any of them.
// Shared by the worker and every DocumentEdits it made (DocumentEdits::status()), so it
// lives as long as the views that hold one; once the worker has gone it reads as a
// document that shows nothing, never saved, with nothing pending. Main thread.
class SessionStatus : public QObject {
    Q_OBJECT

public:
    // The worker's rooms, made before it: `worker` is the object whose state `state` is,
    // followed while it lives.
    SessionStatus(const QObject& worker, const WorkerState& state, const WindowState& window,
                  const LiveBacklog& backlog);

    // What the document window shows (see WindowState::navigation()).
    ContentViewSelection navigation() const;
    // The watcher's backlog as last announced (see LiveBacklog::pendingLiveEvents()).
    int pendingLiveEvents() const;
    bool catchingUp() const;
    // The user's document file, and the folder that holds it; absent for a document never
    // saved.
    std::optional<QUrl> databaseURL() const;
    std::optional<QUrl> baseURL() const;

signals:
    void navigationChanged();
    void pendingLiveEventsChanged(int count);
    void catchingUpChanged(bool catchingUp);

private:
    // Each followed while it lives; the state is the worker's own.
    QPointer<const QObject> m_worker;
    const WorkerState* m_state;
    QPointer<const WindowState> m_window;
    QPointer<const LiveBacklog> m_backlog;
};

} // namespace Tessery
