#pragma once

#include "app/views/ViewContext.h"

#include <QObject>

namespace Tessery {

class SessionWorker;
struct CatchUpConsent;

// The document window's background tasks, for as long as the window lives: the indexing
// request, the monitoring setting, the shot-count observation, the guided import of a new
// document and the catch-up's question before it counts a folder not proven its own. All run on the main
// thread; what they start belongs to the worker.
class WindowTasks : public QObject {
    Q_OBJECT

public:
    WindowTasks(const ViewContext& ctx, SessionWorker& worker, bool isNewDocument, QObject* parent = nullptr);

private:
    void takeIndexingRequest();
    // `changed`: the user default changed, rather than the window being shown.
    void followMonitoringSetting(bool changed);
    void decideGuidedImport(bool isNewDocument);
    // Asks the catch-up's question over the window; counts the folder only at the user's word.
    void askToCount(const QString& text, const QString& informativeText, const CatchUpConsent& consent);

    ViewContext m_ctx;
    // The window's document: the shell holds its worker, the views only its handles.
    SessionWorker* m_worker;
};

} // namespace Tessery
