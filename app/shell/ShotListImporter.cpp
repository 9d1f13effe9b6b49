#include "app/shell/ShotListImporter.h"

#include "app/document/SessionWorker.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QDir>
#include <QWidget>

namespace Tessery {

ShotListImporter::ShotListImporter(const ViewContext& ctx, SessionWorker& worker, QWidget* window)
    : QObject(window)
    , m_ctx(ctx)
    , m_worker(&worker)
    , m_window(window) {
    connect(m_worker, &SessionWorker::presentFileImporterChanged, this, &ShotListImporter::present,
            Qt::QueuedConnection);
    present();
}

void ShotListImporter::present() {
    Platform::assertMainThread();
    if (!m_worker->presentFileImporter() || m_presenting) {
        return;
    }
    TessUI::Dialogs::FileRequest request;
    request.title = QStringLiteral("Import Shotlist");
    const std::optional<QUrl> folder = m_worker->baseURL();
    request.directory = folder ? folder->toLocalFile() : QDir::homePath();
    request.filters = {QStringLiteral("Plain Text (*.txt *.text)")};
    request.selectedFilter = request.filters.front();
    m_presenting = true;
    const auto choice = TessUI::Dialogs::openFile(m_window, request);
    m_presenting = false;
    m_worker->setPresentFileImporter(false);
    if (choice) {
        // The worker reads the file and writes the shots in its own task.
        m_worker->edits().importShots(QUrl::fromLocalFile(choice->path));
    }
}

} // namespace Tessery
