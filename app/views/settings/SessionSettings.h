#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"

#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace Tessery {

class PathControl;

// The document's folders, test folder name and automatic metadata reading, written
// into the settings row as they change: there is nothing to save or cancel. A new
// capture folder rebuilds the shot-folder cache (and so restarts the watcher).
class SessionSettings : public QWidget {
    Q_OBJECT

public:
    // `baseURL`: the folder the settings' bookmarks are relative to (the document's
    // folder; none for a document never saved).
    SessionSettings(const ViewContext& context, std::optional<QUrl> baseURL, QWidget* parent = nullptr);
    ~SessionSettings() override;

    PathControl* captureFolderControl() const { return m_captureFolder; }
    PathControl* outputFolderControl() const { return m_outputFolder; }
    QLineEdit* testFolderField() const { return m_testFolder; }
    QCheckBox* autoMetadataSwitch() const { return m_autoMetadata; }
    // Whether the settings query has delivered at least once.
    bool loaded() const { return m_settings.deliveries() > 0; }

    // The writes behind the controls, also for tests.
    void setFolder(Keelstone::DocumentSettings::FolderField field, const std::optional<QUrl>& folder);
    void setTestFolderName(const QString& text);
    void setAutoMetadataImport(bool on);

private:
    void show(const Keelstone::DocumentSettings& settings);

    ViewContext m_context;
    std::optional<QUrl> m_baseURL;
    QueryObserver<DocumentSettingsQuery> m_settings;
    PathControl* m_captureFolder = nullptr;
    PathControl* m_outputFolder = nullptr;
    QLineEdit* m_testFolder = nullptr;
    QCheckBox* m_autoMetadata = nullptr;
    bool m_foldersShown = false;
    // What the document holds, as last read.
    std::optional<QUrl> m_storedCapture;
    std::optional<QUrl> m_storedOutput;
    bool m_storedAutoMetadata = false;
};

} // namespace Tessery
