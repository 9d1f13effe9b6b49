#pragma once

#include "app/views/ViewContext.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace Tessery {

class SessionWorker;

// Turns the worker's presentation flags into window-modal sheets over the document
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
    void bind(const QString& objectName, void (SessionWorker::*changed)(), std::function<bool()> raised,
              std::function<void()> lower, std::function<QWidget*(QWidget*)> content);

    ViewContext m_ctx;
    // The window's document: the shell holds its worker, the views only its handles.
    SessionWorker* m_worker;
    QWidget* m_window;
    std::vector<std::unique_ptr<Binding>> m_bindings;
};

} // namespace Tessery
