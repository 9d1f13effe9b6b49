#pragma once

#include "app/views/ViewContext.h"

#include <QObject>

class QWidget;

namespace Tessery {

class SessionWorker;

// The save dialog for the report the worker prepared: shown while the worker's
// `presentReportExporter` is raised, in comma-separated, tab-separated or Markdown
// text under the report's title. The worker writes the chosen file in a task behind
// its progress sheet; a saved report is then revealed in the file manager, a failed
// save is shown in an alert and the report stays prepared.
class ReportExporter : public QObject {
    Q_OBJECT

public:
    ReportExporter(const ViewContext& ctx, SessionWorker& worker, QWidget* window);

private:
    void present();

    ViewContext m_ctx;
    // The window's document: the shell holds its worker, the views only its handles.
    SessionWorker* m_worker;
    QWidget* m_window;
    bool m_presenting = false;
};

} // namespace Tessery
