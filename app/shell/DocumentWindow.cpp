#include "app/shell/DocumentWindow.h"

#include "app/data/formatting/FileNameFormat.h"
#include "app/document/ShotlistDocument.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/AppMenus.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/DisplayCatchUp.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/DocumentToolbar.h"
#include "app/shell/ReportExporter.h"
#include "app/shell/ScreenFit.h"
#include "app/shell/ShotListImporter.h"
#include "app/shell/TesseryApp.h"
#include "app/shell/WindowTasks.h"
#include "app/views/editing/FailurePresenter.h"
#include "app/views/editing/UndoManager.h"
#include "app/views/menus/FocusedDocument.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "ui_kit/ui_extensions/MessageBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace Tessery {

namespace {

constexpr QSize windowMinimum(1000, 600);
constexpr QSize windowIdeal(1500, 1000);

// The ideal size where the screen has room for it, else as much of it as the screen's
// available area holds (never below the minimum).
QSize initialSize(const QScreen* screen) {
    if (screen == nullptr) {
        return windowIdeal;
    }
    return windowIdeal.boundedTo(screen->availableGeometry().size()).expandedTo(windowMinimum);
}

} // namespace

DocumentWindow::DocumentWindow(DocumentScene& scene, ShotlistDocument& document, QWidget* parent)
    : QMainWindow(parent)
    , m_scene(scene)
    , m_document(&document)
    , m_worker(document.worker())
    , m_ctx(m_worker->queries(), m_worker->edits(), scene.app().presetManager().get(),
            &scene.app().defaults(), &scene.app().tokenManager()) {
    setObjectName(QStringLiteral("document_window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(windowMinimum);
    resize(initialSize(screen() ? screen() : QGuiApplication::primaryScreen()));
    // The size above leaves out the window manager's frame, known once the window shows.
    new ScreenFit(this);
    // The window's own undo history, which its views and the Edit menu share.
    m_ctx.undo = new UndoManager(this);
    // The window's one voice for what went wrong, handed to every view before any is made:
    // an operation that failed, or left something out (an unreadable folder inside the
    // capture folder), is told with its reason; a warning that no longer holds (files
    // recorded after all) makes way for the one that says what holds now.
    m_failures = std::make_unique<FailurePresenter>(
        this, [this] { return m_document ? formatFileName(m_document->displayName()) : QString(); });
    m_ctx.presenter = m_failures.get();

    // The worker learns its file before any view is built, so the first build of every
    // folder-based view already resolves against the document's folder. The window's
    // tasks rebuild the shot-folder cache once they start.
    takeDocumentLocation(false);

    // News that needs no answer shows in a bar above the document's content.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_messages = new TessUI::MessageBar(central);
    column->addWidget(m_messages);
    m_content = new ContentView(m_ctx, central);
    column->addWidget(m_content, 1);
    setCentralWidget(central);
    m_toolbar = new DocumentToolbar(m_ctx, m_content->inspectorAction(), this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    setUnifiedTitleAndToolBarOnMac(true);
    installAppMenus(menuBar(), scene, *this);
    m_sheets = new DocumentSheets(m_ctx, *m_worker, this);
    new ShotListImporter(m_ctx, *m_worker, this);
    new ReportExporter(m_ctx, *m_worker, this);
    m_tasks = new WindowTasks(m_ctx, *m_worker, document.isNewDocument(), this);

    updateTitle();
    connect(m_content->detail(), &DetailColumn::subtitleChanged, this, &DocumentWindow::updateTitle);
    m_failures->setMessageBar(m_messages);
    // The presenter alone remembers what it told: a report nobody asked for again is told
    // once, a request every time.
    connect(m_worker.get(), &SessionWorker::operationWarning, this,
            [this](const QString& message, const QString& reason, SessionWorker::Telling telling) {
                if (telling == SessionWorker::Telling::request) {
                    FailurePresenter::tellAnew(m_failures.get(), nullptr, message, reason);
                } else {
                    m_failures->tell(message, reason);
                }
            });
    connect(m_worker.get(), &SessionWorker::operationWarningResolved, this,
            [this](const QString& message, const QString& resolution, const QString& reason) {
                m_failures->resolve(message, resolution, reason);
            });
    // A state that has passed (the capture folder away, or holding none of its files)
    // leaves no alert behind.
    connect(m_worker.get(), &SessionWorker::operationWarningWithdrawn, this,
            [this](const QString& message) { m_failures->withdraw(message); });
    // Counting the capture folder anew removes the files counted in it that it no longer
    // holds: only when the user says so, and no more than they were told.
    connect(&m_worker->indexing(), &DocumentIndexing::indexCaptureFolderQuestion, this,
            [this](const QString& text, const QString& informativeText, const IndexConsent& consent) {
                Platform::assertMainThread();
                const TessUI::Dialogs::Question question{m_document ? m_document->displayName() : QString(),
                                                         text,
                                                         informativeText,
                                                         {tr("Count Anew"), tr("Cancel")},
                                                         1,
                                                         1};
                if (TessUI::Dialogs::ask(this, question).value_or(1) == 0) {
                    m_worker->indexing().indexCaptureFolder(consent);
                }
            });
    connect(&document, &Platform::Document::editedChanged, this,
            [this](bool edited) { setWindowModified(edited); });
    connect(&document, &Platform::Document::readOnlyChanged, this, &DocumentWindow::updateTitle);
    connect(&document, &Platform::Document::fileURLChanged, this, [this] {
        takeDocumentLocation(true);
        updateTitle();
    });
    queueNextPiece();
}

DocumentWindow::~DocumentWindow() {
    detach();
    // The views observe the worker's queue, so they go before the worker does.
    delete m_tasks;
    delete m_sheets;
    delete m_toolbar;
    delete takeCentralWidget();
}

ShotlistDocument* DocumentWindow::document() const {
    return m_document.data();
}

DocumentToolbar* DocumentWindow::toolbar() {
    m_toolbar->addItems();
    return m_toolbar;
}

bool DocumentWindow::isWhole() const {
    return m_content->isWhole() && m_toolbar->hasItems();
}

void DocumentWindow::activateWhenShown() {
    if (m_painted) {
        activateWindow();
        return;
    }
    m_activateWhenShown = true;
}

void DocumentWindow::bringToFront() {
    raise();
    activateWhenShown();
}

void DocumentWindow::activateFront() {
    // A sheet shown meanwhile activated itself, or the window manager gave this window
    // the focus: either is in front already.
    const auto ownWindow = [this](QWidget* widget) {
        for (; widget != nullptr; widget = widget->parentWidget()) {
            if (widget == this) {
                return true;
            }
        }
        return false;
    };
    if (ownWindow(QApplication::activeWindow())) {
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    (ownWindow(modal) ? modal : this)->activateWindow();
}

void DocumentWindow::queueNextPiece() {
    if (m_pieceQueued) {
        return;
    }
    m_pieceQueued = true;
    // A paint over a frame the display server still copies, or a question to it, waits
    // for it on this thread: the next piece starts once it has the last piece's frame.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            afterDisplayCaughtUp(this, [this] {
                m_pieceQueued = false;
                if (m_activateWhenShown && m_painted && !m_detached) {
                    m_activateWhenShown = false;
                    activateFront();
                }
                if (!isWhole()) {
                    makeNextPiece();
                }
            });
        });
    });
}

void DocumentWindow::makeNextPiece() {
    Platform::assertMainThread();
    // A shown window paints itself first, its columns still empty, and its first paint
    // queues the pieces: the turn that maps the window and paints it makes none of them.
    // One never painted (never shown on the screen) makes each piece when asked for it.
    if (m_detached || (isVisible() && !m_painted)) {
        return;
    }
    // The first window pays for its fonts, icons and number formats as it makes each
    // piece, and paints each as it comes; one piece a turn, and its paint in the next,
    // keeps each turn short.
    if (!m_content->makeNextPiece()) {
        m_toolbar->addItems();
    }
    if (!isWhole()) {
        queueNextPiece();
    }
}

void DocumentWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        if (!isWhole() || m_activateWhenShown) {
            queueNextPiece();
        }
    }
}

bool DocumentWindow::canRevert() const {
    return m_document && m_document->fileURL().has_value() && m_document->isEdited();
}

void DocumentWindow::detach() {
    Platform::assertMainThread();
    if (m_detached) {
        return;
    }
    m_detached = true;
    m_document.clear();
    // One window per document: when it goes, so does what it started in the worker.
    m_worker->stopLiveWork();
    if (m_scene.focusedDocument().status() == &m_worker->status()) {
        m_scene.focusedDocument().setContext(std::nullopt);
    }
}

void DocumentWindow::updateTitle() {
    if (!m_document) {
        return;
    }
    // The shown shot's name is the window's subtitle; the title bar shows it after the
    // document's name.
    const QString subtitle = m_content ? m_content->detail()->subtitle() : QString();
    const QString readOnly = m_document->isReadOnly() ? QStringLiteral(" (Read-Only)") : QString();
    setWindowTitle(formatFileName(m_document->displayName()) + readOnly + QStringLiteral("[*]") +
                   (subtitle.isEmpty() ? QString() : QStringLiteral(" — ") + subtitle));
    setWindowFilePath(m_document->fileURL().value_or(QString()));
    setWindowModified(m_document->isEdited());
}

void DocumentWindow::takeDocumentLocation(bool rebuildCache) {
    if (!m_document) {
        return;
    }
    const std::optional<QString> path = m_document->fileURL();
    // A document never saved has no location: the worker logs that it keeps none. A new
    // one has the shot folders found again relative to its folder, in the worker's task.
    m_worker->updateDatabaseURL(path ? std::optional(QUrl::fromLocalFile(*path)) : std::nullopt,
                                rebuildCache ? SessionWorker::CacheRebuild::now
                                             : SessionWorker::CacheRebuild::byCaller);
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    if (m_detached || m_document == nullptr) {
        event->accept();
        return;
    }
    if (m_scene.closeDocument(*this)) {
        event->accept();
    } else {
        event->ignore();
    }
}

void DocumentWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_detached) {
        m_scene.focusedDocument().setContext(m_ctx);
        m_scene.windowActivated(*this);
    }
}

} // namespace Tessery
