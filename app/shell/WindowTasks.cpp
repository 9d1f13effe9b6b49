#include "app/shell/WindowTasks.h"

#include "app/data/AppDefaults.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Logger.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QWidget>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ContentView"));
    return instance;
}

} // namespace

WindowTasks::WindowTasks(const ViewContext& ctx, SessionWorker& worker, bool isNewDocument, QObject* parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_worker(&worker) {
    connect(&m_worker->window(), &WindowState::requestChanged, this, [this](WindowRequest request) {
        if (request == WindowRequest::runIndexing) {
            takeIndexingRequest();
        }
    });
    takeIndexingRequest();
    m_ctx.defaults->observe(DefaultsKey::enableLiveFolders, this, [this] { followMonitoringSetting(true); });
    followMonitoringSetting(false);
    Platform::assertMainThread();
    m_worker->observeShotlistCounts();
    decideGuidedImport(isNewDocument);
    connect(m_worker, &SessionWorker::catchUpQuestion, this, &WindowTasks::askToCount);
}

void WindowTasks::askToCount(const QString& text, const QString& informativeText,
                             const CatchUpConsent& consent) {
    Platform::assertMainThread();
    // Its default, and Escape, change nothing: the folder stays owed its catch-up.
    TessUI::Dialogs::Question question;
    question.title = m_worker->documentName().value_or(QString());
    question.text = text;
    question.informativeText = informativeText;
    question.buttons = {tr("Count It"), tr("Don’t Count It")};
    question.defaultButton = 1;
    question.cancelButton = 1;
    if (TessUI::Dialogs::ask(qobject_cast<QWidget*>(parent()), question).value_or(1) == 0) {
        m_worker->countCaptureFolder(consent);
    } else {
        logger().notice("The folder asked about is not counted, at the user's word");
    }
}

void WindowTasks::takeIndexingRequest() {
    Platform::assertMainThread();
    if (!m_worker->window().raised(WindowRequest::runIndexing)) {
        return;
    }
    m_worker->window().setRaised(WindowRequest::runIndexing, false);
    m_worker->indexing().indexCaptureFolder();
}

void WindowTasks::followMonitoringSetting(bool changed) {
    m_worker->setEnableLiveFolders(m_ctx.defaults->boolValue(DefaultsKey::enableLiveFolders));
    // An opened document's watcher was started with this setting when the window took
    // its location; starting it again would walk the capture folder a second time. A
    // change always restarts it: a quick off and on again may find the rebuild of the
    // first not yet run, and the watcher must still catch up with what came meanwhile.
    if (!changed && m_worker->monitor().shotLocations().isCurrent()) {
        return;
    }
    // The rebuild writes on the worker's queue in a task of its own, so the window does
    // not wait behind an indexing write; its failure is logged there.
    m_worker->monitor().shotLocations().rebuildShotLocationCache();
}

void WindowTasks::decideGuidedImport(bool isNewDocument) {
    Platform::assertMainThread();
    logger().notice("New window is%{public}s new document", isNewDocument ? "" : " not");
    const bool present = isNewDocument && m_ctx.defaults->boolValue(DefaultsKey::guidedImport);
    logger().notice("Presenting Guided Import for new window: %{bool}d", present);
    m_worker->window().setRaised(WindowRequest::presentWizard, present);
}

} // namespace Tessery
