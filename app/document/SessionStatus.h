#pragma once

#include "app/document/ContentViewSelection.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

namespace Tessery {

class SessionWorker;

// What a view may know of the document's worker: the state it shows and the signals that
// announce it, read only. It hands out neither the worker nor its queue, and is no child
// of the worker, so a view holding it can follow the document without reaching either.
// Shared by the worker and every DocumentEdits it made (DocumentEdits::status()), so it
// lives as long as the views that hold one; once the worker has gone it reads as a
// document that shows nothing, never saved, with nothing pending. Main thread.
class SessionStatus : public QObject {
    Q_OBJECT

public:
    explicit SessionStatus(const SessionWorker& worker);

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
    QPointer<const SessionWorker> m_worker;
};

} // namespace Tessery
