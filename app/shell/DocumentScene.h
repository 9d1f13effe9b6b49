#pragma once

#include "app/shell/ShellSide.h"
#include "app/views/menus/FocusedDocument.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <vector>

namespace Platform {
class Document;
class DocumentController;
} // namespace Platform

namespace Tessery {

class DocumentWindow;
class InformationWindow;
class SettingsWindow;
class ShotlistDocument;
class TesseryApp;

// The application's windows: one DocumentWindow for each document the controller
// holds, the Settings window and the "Shotlist Information" windows, and the commands
// of the File menu. Questions (unsaved changes, where to save) and failures go through
// TessUI::Dialogs. Main thread only.
class DocumentScene : public QObject {
    Q_OBJECT

public:
    DocumentScene(TesseryApp& app, Platform::DocumentController& controller, QObject* parent = nullptr);
    ~DocumentScene() override;

    TesseryApp& app() const { return m_app; }
    // The document window that has the focus, which the menus the shell builds act on.
    FocusedDocument& focusedDocument() { return m_focused; }
    Platform::DocumentController& controller() const { return m_controller; }
    std::vector<DocumentWindow*> windows() const;
    DocumentWindow* windowFor(const Platform::Document* document) const;

    // Each returns the window shown, or nullptr after telling the user why not.
    DocumentWindow* newDocument();
    DocumentWindow* openDocument(QWidget* parent);
    DocumentWindow* openPath(const QString& path, QWidget* parent);
    // Files another start of the application handed over: each opened (or its window
    // brought forward), a new document when there are none.
    void openHandedFiles(const QStringList& paths);

    // False when nothing was saved (cancelled, or the failure was shown).
    bool save(DocumentWindow& window);
    bool saveAs(DocumentWindow& window);
    void revert(DocumentWindow& window);
    // Asks about unsaved changes; true when the document has closed.
    bool closeDocument(DocumentWindow& window);
    // Closes every document window, asking for each; quits when all have closed.
    bool quit();

    void showSettings();
    // The "Shotlist Information" window of the focused document: the one already open
    // for that document, or a new one.
    void showInformationWindow();
    // The information windows open now.
    std::vector<InformationWindow*> informationWindows() const;
    void windowActivated(DocumentWindow& window);

signals:
    void windowsChanged();

private:
    void addWindow(Platform::Document* document);
    void removeWindow(Platform::Document* document);
    void closeAfterSave(Platform::Document* document);
    // `suggestedName` (without extension) in place of the document's own name.
    std::optional<QString> askSaveLocation(Platform::Document& document, QWidget* parent,
                                           const QString& suggestedName = {});
    // Save in a window whose document another Tessery holds: says so, and offers to save
    // it as a document of another name.
    bool saveReadOnly(DocumentWindow& window);
    // Asks where to save `document` and saves it there; false when not saved.
    bool saveUnderNewName(DocumentWindow& window, ShotlistDocument& document,
                          const QString& suggestedName = {});
    // Stores what is being typed in `window` (finishOpenEdits) before a command on
    // `document`. A failed write's alert lets events through, and a quit from another
    // window may take this one and its document meanwhile: whether both are still there.
    static bool finishEditsFor(DocumentWindow& window, const ShotlistDocument* document);

    TesseryApp& m_app;
    Platform::DocumentController& m_controller;
    std::vector<QPointer<DocumentWindow>> m_windows;
    // Windows whose close is asking or saving now, and those to close once their save ends.
    std::vector<QPointer<DocumentWindow>> m_closing;
    std::vector<QPointer<DocumentWindow>> m_closingAfterSave;
    QPointer<SettingsWindow> m_settings;
    std::vector<QPointer<InformationWindow>> m_informationWindows;
    // Not a child: no search among the scene's objects finds it.
    FocusedDocument m_focused;
};

} // namespace Tessery
