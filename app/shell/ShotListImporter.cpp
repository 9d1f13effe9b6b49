/*
 * Shows the import dialog whenever the worker's window state raises presentFileImporter, and hands
 * the chosen file to the worker. The constructor checks at once for a request that is already
 * raised, and later requests arrive queued through requestChanged. present lowers the request
 * after the dialog closes, whether a file was chosen or not.
 */
#include "app/shell/ShotListImporter.h"

#include "app/document/worker/SessionWorker.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QDir>
#include <QWidget>

namespace Tessery {

ShotListImporter::ShotListImporter(const ViewContext& ctx, SessionWorker& worker, QWidget* window)
    : QObject(window)
    , m_ctx(ctx)
    , m_worker(&worker)
    , m_window(window) {
    connect(
        &m_worker->window(), &WindowState::requestChanged, this,
        [this](WindowRequest request) {
            if (request == WindowRequest::presentFileImporter) {
                present();
            }
        },
        Qt::QueuedConnection);
    // Handles a request that was raised before the connection was made.
    present();
}

void ShotListImporter::present() {
    Platform::assertMainThread();
    if (!m_worker->window().raised(WindowRequest::presentFileImporter) || m_presenting) {
        return;
    }
    TessUI::Dialogs::FileRequest request;
    request.title = QStringLiteral("Import Shotlist");
    const std::optional<QUrl> folder = m_worker->baseURL();
    request.directory = folder ? folder->toLocalFile() : QDir::homePath();
    request.filters = {QStringLiteral("Plain Text (*.txt *.text)")};
    request.selectedFilter = request.filters.front();
    // m_presenting turns away a second call to present that arrives while this dialog is still
    // open.
    m_presenting = true;
    const auto choice = TessUI::Dialogs::openFile(m_window, request);
    m_presenting = false;
    m_worker->window().setRaised(WindowRequest::presentFileImporter, false);
    if (choice) {
        // The worker reads the file and writes the shots in its own task.
        m_worker->edits().shotlist().importShots(QUrl::fromLocalFile(choice->path));
    }
}

} // namespace Tessery
