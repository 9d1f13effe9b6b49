#pragma once

#include "app/shell/ShellSide.h"
#include "app/views/ViewContext.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

namespace TessUI {
class MessageBar;
}

namespace Tessery {

class ContentView;
class DocumentScene;
class DocumentSheets;
class DocumentToolbar;
class FailurePresenter;
class ShotlistDocument;
class WindowTasks;

// One window per open document: the content view, its toolbar and menus, the edited
// mark in the title. It keeps the document's worker alive until its views are gone,
// publishes its context to FocusedDocument while it is active, and asks the scene
// before it closes. A new window shows its frame, menus and empty columns at once and
// adds the sidebar's content, the detail column's view, the inspector's content, then
// the toolbar's items, each in an event-loop turn of its own, so that no one turn keeps
// the window from answering; what asks for a piece still to come gets it made at once.
class DocumentWindow : public QMainWindow {
    Q_OBJECT

public:
    DocumentWindow(DocumentScene& scene, ShotlistDocument& document, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    // Null once the document has been closed.
    ShotlistDocument* document() const;
    const ViewContext& context() const { return m_ctx; }
    SessionWorker& worker() const { return *m_worker; }
    ContentView* contentView() const { return m_content; }
    // Where news that needs no answer shows.
    TessUI::MessageBar* messageBar() const { return m_messages; }
    // The toolbar with its items, made first if they are still to come.
    DocumentToolbar* toolbar();
    DocumentSheets* sheets() const { return m_sheets; }
    // The window's one voice, which its views are handed in their context: the window holds
    // it as no child of its own, so the shell reaches it here and no search finds it.
    FailurePresenter* presenter() const { return m_failures.get(); }
    bool canRevert() const;
    // Every piece of the window has been made.
    bool isWhole() const;
    // Activates the window; one not painted yet once the display server has taken in its
    // first frame: asked for before, the activation would wait for the server on the main
    // thread as the window is mapped.
    void activateWhenShown();
    // Raises the window and activates it as above.
    void bringToFront();

    // The document has gone: the window stops the worker's live work, lets go of the
    // focus and closes without asking.
    void detach();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateTitle();
    // Makes the next piece still to come, and queues the one after it.
    void makeNextPiece();
    // Queues the next piece two turns on, so that the paint of the last has a turn alone,
    // and then until the display server has taken in that paint.
    void queueNextPiece();
    // Activates the window, or the sheet in front of it, unless one of them is active.
    void activateFront();
    // Gives the worker the document's file; `rebuildCache` also finds the shot folders again.
    void takeDocumentLocation(bool rebuildCache);

    DocumentScene& m_scene;
    QPointer<ShotlistDocument> m_document;
    std::shared_ptr<SessionWorker> m_worker;
    ViewContext m_ctx;
    ContentView* m_content = nullptr;
    DocumentToolbar* m_toolbar = nullptr;
    DocumentSheets* m_sheets = nullptr;
    WindowTasks* m_tasks = nullptr;
    std::unique_ptr<FailurePresenter> m_failures;
    TessUI::MessageBar* m_messages = nullptr;
    bool m_detached = false;
    bool m_painted = false;
    bool m_pieceQueued = false;
    bool m_activateWhenShown = false;
};

} // namespace Tessery
