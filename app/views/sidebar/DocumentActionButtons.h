#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"

#include <QObject>

class QAction;

namespace Tessery {

// The document's set-up and indexing commands for the toolbar and the empty sidebar:
// each raises one of the worker's presentation flags or starts one of its operations.
// The folder commands are enabled while the settings hold that folder's bookmark.
class DocumentActionButtons : public QObject {
    Q_OBJECT

public:
    explicit DocumentActionButtons(const ViewContext& context, QObject* parent = nullptr);
    ~DocumentActionButtons() override;

    QAction* openWizard() const { return m_openWizard; }
    QAction* openFileImport() const { return m_openFileImport; }
    QAction* openShotImport() const { return m_openShotImport; }
    QAction* indexCaptureFolder() const { return m_indexCaptureFolder; }
    QAction* indexOutputFolder() const { return m_indexOutputFolder; }
    QAction* readMetadata() const { return m_readMetadata; }
    int deliveries() const { return m_settings.deliveries(); }

private:
    void update(const Keelstone::DocumentSettings& settings);

    ViewContext m_context;
    QueryObserver<DocumentSettingsQuery> m_settings;
    QAction* m_openWizard = nullptr;
    QAction* m_openFileImport = nullptr;
    QAction* m_openShotImport = nullptr;
    QAction* m_indexCaptureFolder = nullptr;
    QAction* m_indexOutputFolder = nullptr;
    QAction* m_readMetadata = nullptr;
};

} // namespace Tessery
