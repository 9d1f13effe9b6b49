#include "app/shell/ReportExporter.h"

#include "app/document/FileManagerReveal.h"
#include "app/document/ReportFile.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ReplaceConfirmation.h"
#include "app/shell/WindowFailures.h"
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

ReportExporter::ReportExporter(const ViewContext& ctx, SessionWorker& worker, QWidget* window)
    : QObject(window)
    , m_ctx(ctx)
    , m_worker(&worker)
    , m_window(window) {
    connect(
        &m_worker->window(), &WindowState::requestChanged, this,
        [this](WindowRequest request) {
            if (request == WindowRequest::presentReportExporter) {
                present();
            }
        },
        Qt::QueuedConnection);
    present();
}

void ReportExporter::present() {
    Platform::assertMainThread();
    if (!m_worker->window().raised(WindowRequest::presentReportExporter) || m_presenting) {
        return;
    }
    const std::shared_ptr<ReportBox> report = m_worker->reports().shotlistReport();
    if (!report) {
        m_worker->window().setRaised(WindowRequest::presentReportExporter, false);
        return;
    }
    const std::vector<ReportBox::Export> formats = report->transferRepresentation();
    TessUI::Dialogs::FileRequest request;
    request.title = QStringLiteral("Export Report");
    const std::optional<QUrl> folder = m_worker->baseURL();
    request.directory = folder ? folder->toLocalFile() : QDir::homePath();
    request.suggestedName = suggestedReportFileName(report->report(), m_worker->documentName());
    for (const ReportBox::Export& format : formats) {
        request.filters << filterFor(format);
    }
    request.selectedFilter = request.filters.front();
    // The dialog adds the chosen format's extension to a name typed without one, and
    // asks before that replaces a file.
    request.defaultSuffix = formats.front().contentType.preferredFilenameExtension;

    m_presenting = true;
    const auto choice = TessUI::Dialogs::saveFile(m_window, request);
    m_presenting = false;
    m_worker->window().setRaised(WindowRequest::presentReportExporter, false);
    if (!choice) {
        return;
    }
    QString path = choice->path;
    const QString typedSuffix = QFileInfo(path).suffix();
    // A name typed with the extension of an offered format is saved in that format: it is
    // the file the dialog asked about. Any other name takes the chosen format's extension.
    const auto typed = std::find_if(formats.begin(), formats.end(), [&](const ReportBox::Export& format) {
        return typedSuffix.compare(format.contentType.preferredFilenameExtension, Qt::CaseInsensitive) == 0;
    });
    const qsizetype chosen = std::max<qsizetype>(0, request.filters.indexOf(choice->filter));
    const ReportBox::Export& format =
        typed != formats.end() ? *typed : formats.at(static_cast<std::size_t>(chosen));
    if (typed == formats.end()) {
        path += QLatin1Char('.') + format.contentType.preferredFilenameExtension;
        // A dialog that hands back a name without an offered extension asked about that
        // name, if anything, not about this one.
        if (QFileInfo::exists(path) && !confirmReplacing(path, request.title, m_window)) {
            return;
        }
    }
    // The text of a large report takes a while to build: the worker writes it in a task
    // and shows its progress sheet meanwhile.
    Platform::assertMainThread();
    m_worker->reports().exportReport(format, path, this, [this, path](const std::exception_ptr& failure) {
        if (failure) {
            logger().error("%s", Platform::describe(failure));
            WindowFailures::tellAnew(m_window, QStringLiteral("The report could not be exported."), failure);
            return;
        }
        logger().notice("Exported report to %s", QFileInfo(path).fileName());
        revealInFileManager(QUrl::fromLocalFile(path));
    });
}

} // namespace Tessery
