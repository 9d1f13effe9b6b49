#include "app/shell/ReportExporter.h"

#include "app/document/FileManagerReveal.h"
#include "app/document/ReportFile.h"
#include "app/document/SessionWorker.h"
#include "platform/log/Logger.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ContentView"));
    return instance;
}

QString filterFor(const ReportBox::Export& format) {
    const ContentType& type = format.contentType;
    const QString name = type == ContentType::markdown()           ? QStringLiteral("Markdown")
                         : type == ContentType::tabSeparatedText() ? QStringLiteral("Tab-Separated Text")
                                                                   : QStringLiteral("Comma-Separated Text");
    return QStringLiteral("%1 (*.%2)").arg(name, type.preferredFilenameExtension);
}

} // namespace

ReportExporter::ReportExporter(const ViewContext& ctx, QWidget* window)
    : QObject(window)
    , m_ctx(ctx)
    , m_window(window) {
    connect(m_ctx.worker, &SessionWorker::presentReportExporterChanged, this, &ReportExporter::present,
            Qt::QueuedConnection);
    present();
}

void ReportExporter::present() {
    SessionWorker& worker = *m_ctx.worker;
    if (!worker.presentReportExporter() || m_presenting) {
        return;
    }
    const std::shared_ptr<ReportBox> report = worker.shotlistReport();
    if (!report) {
        worker.setPresentReportExporter(false);
        return;
    }
    const std::vector<ReportBox::Export> formats = report->transferRepresentation();
    TessUI::Dialogs::FileRequest request;
    request.title = QStringLiteral("Export Report");
    const std::optional<QUrl> folder = worker.baseURL();
    request.directory = folder ? folder->toLocalFile() : QDir::homePath();
    request.suggestedName = suggestedReportFileName(report->report(), worker.documentName());
    for (const ReportBox::Export& format : formats) {
        request.filters << filterFor(format);
    }
    request.selectedFilter = request.filters.front();

    m_presenting = true;
    const auto choice = TessUI::Dialogs::saveFile(m_window, request);
    m_presenting = false;
    worker.setPresentReportExporter(false);
    if (!choice) {
        return;
    }
    const qsizetype chosen = std::max<qsizetype>(0, request.filters.indexOf(choice->filter));
    const ReportBox::Export& format = formats.at(static_cast<std::size_t>(chosen));
    QString path = choice->path;
    if (QFileInfo(path).suffix().compare(format.contentType.preferredFilenameExtension,
                                         Qt::CaseInsensitive) != 0) {
        path += QLatin1Char('.') + format.contentType.preferredFilenameExtension;
    }
    try {
        saveReport(format, path);
    } catch (const Platform::Error& error) {
        logger().error("%s", error.description());
        TessUI::Dialogs::showError(m_window, error);
        return;
    }
    logger().notice("Exported report to %s", QFileInfo(path).fileName());
    revealInFileManager(QUrl::fromLocalFile(path));
}

} // namespace Tessery
