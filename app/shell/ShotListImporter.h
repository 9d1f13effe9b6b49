#pragma once

#include "app/views/ViewContext.h"

#include <QObject>

class QWidget;

namespace Tessery {

class SessionWorker;

// The open dialog for a shot list: shown while the worker's `presentFileImporter` is
// raised, for one plain-text file, which the worker imports in a task of its own.
// Cancelling imports nothing.
class ShotListImporter : public QObject {
    Q_OBJECT

public:
    ShotListImporter(const ViewContext& ctx, SessionWorker& worker, QWidget* window);

private:
    void present();

    ViewContext m_ctx;
    // The window's document: the shell holds its worker, the views only its handles.
    SessionWorker* m_worker;
    QWidget* m_window;
    bool m_presenting = false;
};

} // namespace Tessery
