#pragma once

#include "app/document/ContentViewSelection.h"

#include <QObject>
#include <QUrl>
#include <optional>

namespace Tessery {

class SessionWorker;

// What a view may know of the document's worker: the state it shows and the signals that
// announce it, read only. It names neither the worker nor its queue, so a view holding it
// can follow the document without reaching either. Owned by the worker (its child), gone
// with it; reached through DocumentEdits::status(). Main thread.
class SessionStatus : public QObject {
    Q_OBJECT

public:
    explicit SessionStatus(SessionWorker& worker);

    // What the document window shows (see SessionWorker::navigation()).
    ContentViewSelection navigation() const;
    // The watcher's backlog as last announced (see SessionWorker::pendingLiveEvents()).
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
    const SessionWorker* m_worker;
};

} // namespace Tessery
