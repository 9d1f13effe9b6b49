#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/document/SessionStatus.h"
#include "app/views/ViewContext.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace Tessery {

// The settings row of one document as its observed query delivers it, for menus and
// controls whose enabling depends on the document's folders and grouping. The document
// may change (the focused one); without a document, or before the first delivery, there
// are no settings. Main thread.
class DocumentSettingsFollower : public QObject {
    Q_OBJECT

public:
    explicit DocumentSettingsFollower(const std::optional<ViewContext>& document = std::nullopt,
                                      QObject* parent = nullptr);
    ~DocumentSettingsFollower() override;

    void setDocument(const std::optional<ViewContext>& document);
    const std::optional<Keelstone::DocumentSettings>& settings() const { return m_settings; }

    bool hasCaptureFolderBookmark() const { return m_settings && m_settings->hasCaptureFolder(); }
    bool hasOutputFolderBookmark() const { return m_settings && m_settings->hasOutputFolder(); }

signals:
    void changed();

private:
    // The followed document's status: who it is, and when it has gone.
    QPointer<const SessionStatus> m_status;
    std::optional<Keelstone::DocumentSettings> m_settings;
    std::unique_ptr<QueryObserver<DocumentSettingsQuery>> m_observer;
    QMetaObject::Connection m_destroyed;
};

} // namespace Tessery
