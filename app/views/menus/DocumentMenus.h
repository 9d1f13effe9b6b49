#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace Platform {
class UserDefaults;
}

namespace Tessery {

class DocumentSettingsFollower;
class DocumentEdits;
class FocusedDocument;

// The document commands of the menu bar: "Import Shotlist From", "Guided Import…" and
// "Export" in the File menu, and the "Shotlist" menu. They act on the focused document
// the shell hands them (FocusedDocument): the folder items are enabled only while it has that
// folder's bookmark; every other item is enabled and does nothing without a focused
// document. Each item raises one of the window's flags (the window presents the sheet) or
// starts one of the worker's operations, through the document's edits. Owned by the bar.
class DocumentMenus : public QObject {
    Q_OBJECT

public:
    DocumentMenus(QMenuBar* bar, FocusedDocument& focused);

    // The items by object name ("importTextFile", "indexCaptureFolder", ...), for tests.
    QAction* item(const QString& objectName) const;

private:
    void updateEnabling();
    // Calls `operation` with the focused document's edits, when there is one.
    template <typename Operation>
    void perform(Operation operation) const;

    QMenuBar* m_bar;
    FocusedDocument& m_focused;
    DocumentSettingsFollower* m_settings;
    QAction* m_importCaptureFolder = nullptr;
    QAction* m_indexCaptureFolder = nullptr;
    QAction* m_indexOutputFolder = nullptr;
    QAction* m_readMetadata = nullptr;
};

// Installs the document commands and the View menu's entries, acting on `focused`, into
// `bar` (the File and View menus found by title, or made; the Shotlist menu after View).
// The shell calls it once per menu bar. Returns the document commands, owned by the bar.
DocumentMenus* installDocumentMenus(QMenuBar* bar, FocusedDocument& focused);
DocumentMenus* installDocumentMenus(QMenuBar* bar, Platform::UserDefaults& defaults,
                                    FocusedDocument& focused);

} // namespace Tessery
