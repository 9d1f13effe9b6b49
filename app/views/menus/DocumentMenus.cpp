/*
 * Adds the document commands to a menu bar and routes each one through perform. perform looks up
 * the focused document's edits when the item is triggered, not when it is built, so one set of
 * items serves whichever window has focus. Whenever FocusedDocument changes, a
 * DocumentSettingsFollower is pointed at the focused context. The follower's changed signal then
 * drives updateEnabling for the four items that depend on a folder bookmark.
 */
#include "app/views/menus/DocumentMenus.h"

#include "app/document/DocumentEdits.h"
#include "app/views/menus/FocusedDocument.h"
#include "app/views/menus/MenuBarPlacement.h"
#include "app/views/menus/ViewMenu.h"
#include "app/views/settings/DocumentSettingsFollower.h"
#include "platform/defaults/UserDefaults.h"

#include <QMenu>
#include <QMenuBar>

namespace Tessery {

namespace {

// Because the shortcut defaults to an empty sequence, items without one end up with no shortcut.
QAction* addItem(QMenu* menu, const QString& title, const char* objectName,
                 const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(title);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

template <typename Operation>
void DocumentMenus::perform(Operation operation) const {
    // Without a focused document, edits() is empty and the operation is not called, so the item is
    // a silent no-op.
    if (const auto edits = m_focused.edits()) {
        operation(*edits);
    }
}

// The follower is parented to this object, so it lives exactly as long as the menus.
DocumentMenus::DocumentMenus(QMenuBar* bar, FocusedDocument& focused)
    : QObject(bar)
    , m_bar(bar)
    , m_focused(focused)
    , m_settings(new DocumentSettingsFollower(focused.context(), this)) {
    setObjectName(QStringLiteral("documentMenus"));
    // A factory of slots: each call copies `request` into a new lambda, which raises that window
    // request on whichever document is focused when it fires.
    const auto raise = [this](WindowRequest request) {
        return [this, request] {
            perform([request](const DocumentEdits& edits) { edits.window().raise(request); });
        };
    };
    // A generic factory, so each item can pass its own closure type. The closure is copied into
    // the slot and receives the focused document's edits.
    const auto start = [this](auto operation) {
        return [this, operation] { perform([operation](const DocumentEdits& edits) { operation(edits); }); };
    };

    // The File menu's import and export group, at the place the menu keeps for it.
    MenuGroup file(findOrAddMenu(bar, tr("File"), QStringLiteral("fileMenu")),
                   QStringLiteral("file_import_export"));
    // The import submenu, Guided Import and Export go in at the File menu's place for the
    // file_import_export group, in the order they are added here.
    QMenu* import = file.addMenu(tr("Import Shotlist From"));
    import->setObjectName(QStringLiteral("importShotlistMenu"));
    connect(addItem(import, tr("Text File…"), "importTextFile", QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, raise(WindowRequest::presentFileImporter));
    // This item is kept in a member because updateEnabling toggles it with the capture-folder
    // bookmark.
    m_importCaptureFolder = addItem(import, tr("Capture Folder…"), "importCaptureFolder",
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    connect(m_importCaptureFolder, &QAction::triggered, this, raise(WindowRequest::presentShotImporter));
    QAction* guided = file.addAction(tr("Guided Import…"));
    guided->setObjectName(QStringLiteral("guidedImport"));
    guided->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    connect(guided, &QAction::triggered, this, raise(WindowRequest::presentWizard));
    QMenu* exportMenu = file.addMenu(tr("Export"));
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    connect(addItem(exportMenu, tr("Capture Folders"), "exportCaptureFolders"), &QAction::triggered, this,
            start([](const DocumentEdits& edits) { edits.folderExport().exportCaptureFolders(); }));
    connect(addItem(exportMenu, tr("Shotlist Report…"), "shotlistReport", QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this,
            start([](const DocumentEdits& edits) { edits.reports().prepareShotlistReport(); }));
    connect(addItem(exportMenu, tr("Capture File Report…"), "captureFileReport",
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)),
            &QAction::triggered, this,
            start([](const DocumentEdits& edits) { edits.reports().prepareCaptureFileReport(); }));
    // The closing separator sets the group apart from the File items that follow its marker.
    file.addSeparator();

    // Placed right after the menu titled "View", or at the end of the bar when there is none.
    QMenu* shotlist = addMenuAfter(bar, tr("Shotlist"), QStringLiteral("shotlistMenu"), tr("View"));
    connect(
        addItem(shotlist, tr("Session Settings…"), "sessionSettings", QKeySequence(Qt::CTRL | Qt::Key_Less)),
        &QAction::triggered, this, raise(WindowRequest::showSettings));
    QMenu* reset = shotlist->addMenu(tr("Reset Database"));
    reset->setObjectName(QStringLiteral("resetDatabaseMenu"));
    connect(addItem(reset, tr("Delete Shotlist"), "deleteShotlist"), &QAction::triggered, this,
            start([](const DocumentEdits& edits) { edits.indexing().deleteAllShots(); }));
    shotlist->addSeparator();
    // Kept, like the output-folder and metadata items below, for updateEnabling.
    m_indexCaptureFolder = addItem(shotlist, tr("Index Capture Folder"), "indexCaptureFolder",
                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    connect(m_indexCaptureFolder, &QAction::triggered, this,
            start([](const DocumentEdits& edits) { edits.indexing().indexCaptureFolder(); }));
    m_indexOutputFolder = addItem(shotlist, tr("Index Output Folder"), "indexOutputFolder",
                                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    connect(m_indexOutputFolder, &QAction::triggered, this,
            start([](const DocumentEdits& edits) { edits.indexing().indexOutputFolder(); }));
    m_readMetadata =
        addItem(shotlist, tr("Read Metadata"), "readMetadata", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    connect(m_readMetadata, &QAction::triggered, this,
            start([](const DocumentEdits& edits) { edits.indexing().scanMetadata(); }));
    shotlist->addSeparator();
    connect(addItem(shotlist, tr("Reassign Capture Files"), "reassignCaptureFiles"), &QAction::triggered,
            this,
            start([](const DocumentEdits& edits) { edits.indexing().reassignCaptureFiles(false, true); }));
    connect(addItem(shotlist, tr("Submit Logs"), "submitLogs"), &QAction::triggered, this,
            start([](const DocumentEdits& edits) { edits.indexing().submitLogs(); }));

    // Only the follower is repointed here. The items' enabling is refreshed when the follower
    // signals changed.
    connect(&m_focused, &FocusedDocument::changed, this,
            [this] { m_settings->setDocument(m_focused.context()); });
    connect(m_settings, &DocumentSettingsFollower::changed, this, &DocumentMenus::updateEnabling);
    // Sets the initial enabling from the follower's current state, before any signal has arrived.
    updateEnabling();
}

QAction* DocumentMenus::item(const QString& objectName) const {
    // findChild searches the bar's whole object tree, so items inside submenus are found too. The
    // first match by name is returned.
    return m_bar->findChild<QAction*>(objectName);
}

void DocumentMenus::updateEnabling() {
    // One bookmark gates three items: importing a capture folder, indexing it and reading
    // metadata. Only Index Output Folder depends on the output-folder bookmark.
    const bool capture = m_settings->hasCaptureFolderBookmark();
    m_importCaptureFolder->setEnabled(capture);
    m_indexCaptureFolder->setEnabled(capture);
    m_readMetadata->setEnabled(capture);
    m_indexOutputFolder->setEnabled(m_settings->hasOutputFolderBookmark());
}

DocumentMenus* installDocumentMenus(QMenuBar* bar, Platform::UserDefaults& defaults,
                                    FocusedDocument& focused) {
    // The View menu's entries are installed first, then the document commands. Only the document
    // commands are returned.
    new ViewMenu(bar, defaults, focused);
    return new DocumentMenus(bar, focused);
}

DocumentMenus* installDocumentMenus(QMenuBar* bar, FocusedDocument& focused) {
    // Uses the standard user defaults.
    return installDocumentMenus(bar, Platform::UserDefaults::standard(), focused);
}

} // namespace Tessery
