#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/document/SessionWorker.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace Tessery {

// The settings row of one document as its observed query delivers it, for menus and
// controls whose enabling depends on the document's folders and grouping. The worker
// may change (the focused document); without a worker, or before the first delivery,
// there are no settings. Main thread.
class DocumentSettingsFollower : public QObject {
    Q_OBJECT

public:
    explicit DocumentSettingsFollower(SessionWorker* worker = nullptr, QObject* parent = nullptr);
    ~DocumentSettingsFollower() override;

    void setWorker(SessionWorker* worker);
    SessionWorker* worker() const { return m_worker; }
    const std::optional<Keelstone::DocumentSettings>& settings() const { return m_settings; }

    bool hasCaptureFolderBookmark() const { return m_settings && m_settings->hasCaptureFolder(); }
    bool hasOutputFolderBookmark() const { return m_settings && m_settings->hasOutputFolder(); }

signals:
    void changed();

private:
    QPointer<SessionWorker> m_worker;
    std::optional<Keelstone::DocumentSettings> m_settings;
    std::unique_ptr<QueryObserver<DocumentSettingsQuery>> m_observer;
    QMetaObject::Connection m_destroyed;
};

} // namespace Tessery
