#pragma once

#include "app/document/WindowRequest.h"
#include "app/views/ViewContext.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace Tessery {

class SessionWorker;
class WindowState;

// Turns the window's requests the worker keeps into window-modal sheets over the document
// window: the document settings, the shot importer, the progress of a long operation
// and the guided set-up. A sheet shows while its flag is raised; dismissing it lowers
// the flag, and lowering the flag closes it. The progress sheet cannot be dismissed.
class DocumentSheets : public QObject {
    Q_OBJECT

public:
    DocumentSheets(const ViewContext& ctx, SessionWorker& worker, QWidget* window);
    ~DocumentSheets() override;

    // The open sheet of that object name ("settings_sheet", "shot_importer_sheet",
    // "progress_sheet", "wizard_sheet"), or nullptr.
    QDialog* sheet(const QString& objectName) const;

private:
    struct Binding;
    void bind(const QString& objectName, std::optional<WindowRequest> request,
              std::function<QWidget*(QWidget*)> content);

    ViewContext m_ctx;
    // The window's state the worker keeps: the shell reaches it, the views only their
    // handles.
    WindowState* m_state;
    QWidget* m_window;
    std::vector<std::unique_ptr<Binding>> m_bindings;
};

} // namespace Tessery
