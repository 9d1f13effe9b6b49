#include "app/shell/ViewFactory.h"

#include "app/document/SessionWorker.h"
#include "app/shell/PlaceholderView.h"
#include "app/views/FocusedDocument.h"
#include "ui_kit/ui_extensions/DismissSheet.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tessery {

namespace {

using Kind = ContentViewSelection::Kind;

QWidget* placeholderSheet(const QString& objectName, const QString& title, QWidget* parent) {
    auto* sheet = new QWidget(parent);
    sheet->setObjectName(objectName);
    sheet->setMinimumSize(520, 320);
    auto* done = new QPushButton(QStringLiteral("Done"), sheet);
    done->setObjectName(objectName + QStringLiteral("_done"));
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, sheet, [sheet] { TessUIExtensions::dismissSheet(sheet); });
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(new PlaceholderView(objectName + QStringLiteral("_content"), title, sheet), 1);
    layout->addWidget(done, 0, Qt::AlignRight);
    return sheet;
}

QString inspectorTitle(const ContentViewSelection& selection) {
    return selection.kind == Kind::shot ? QStringLiteral("Shot Details") : QStringLiteral("Shotlist Summary");
}

QMenu* menuNamed(QMenuBar* menuBar, const QString& name) {
    return menuBar->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
}

QAction* actionNamed(QMenu* menu, const QString& name) {
    for (QAction* action : menu->actions()) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

// An item acting on the focused document's worker, disabled while there is none.
QAction* workerAction(QMenu* menu, QAction* before, const QString& objectName, const QString& text,
                      std::function<void(SessionWorker&)> act) {
    auto* action = new QAction(text, menu);
    action->setObjectName(objectName);
    menu->insertAction(before, action);
    auto follow = [action] { action->setEnabled(FocusedDocument::shared().worker() != nullptr); };
    follow();
    QObject::connect(&FocusedDocument::shared(), &FocusedDocument::changed, action, follow);
    QObject::connect(action, &QAction::triggered, action, [act = std::move(act)] {
        if (SessionWorker* worker = FocusedDocument::shared().worker()) {
            act(*worker);
        }
    });
    return action;
}

struct ToolbarItem {
    const char* identifier;
    const char* label;
    const char* symbol;
    void (*act)(SessionWorker&);
};

const ToolbarItem toolbarItems[] = {
    {"OpenWizard", "Guided Import", "custom.text.below.photo.badge.arrow.down",
     [](SessionWorker& worker) { worker.setPresentWizard(true); }},
    {"IndexCapture", "Index Capture Folder", "custom.photo.badge.arrow.clockwise",
     [](SessionWorker& worker) { worker.indexCaptureFolder(); }},
    {"IndexOutput", "Index Output Folder", "custom.gearshape.rectangle.badge.arrow.clockwise",
     [](SessionWorker& worker) { worker.indexOutputFolder(); }},
    {"ReadMetadata", "Read Metadata", "doc.text.magnifyingglass",
     [](SessionWorker& worker) { worker.scanMetadata(); }},
};

} // namespace

QWidget* makeSidebarContent(const ViewContext&, QWidget* parent) {
    return new PlaceholderView(QStringLiteral("shot_tree"), QStringLiteral("Shotlist"), parent);
}

QWidget* makeSidebarControls(const ViewContext& ctx, QWidget* parent) {
    auto* controls = new QWidget(parent);
    controls->setObjectName(QStringLiteral("sidebar_controls"));
    auto* add = new QToolButton(controls);
    add->setObjectName(QStringLiteral("sidebar_add_shot"));
    add->setIcon(TessUIExtensions::symbolIcon(QStringLiteral("plus")));
    add->setToolTip(QStringLiteral("Add Shot"));
    add->setAutoRaise(true);
    QObject::connect(add, &QToolButton::clicked, controls, [worker = ctx.worker] { worker->addShot(); });
    auto* layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(add);
    layout->addStretch(1);
    return controls;
}

QWidget* makeDetailView(const ContentViewSelection& selection, const ViewContext&, QWidget* parent) {
    switch (selection.kind) {
    case Kind::shot:
        return new PlaceholderView(QStringLiteral("shot_files"),
                                   QStringLiteral("Files of shot %1").arg(selection.shotID), parent);
    case Kind::overview:
        return new PlaceholderView(QStringLiteral("shotlist_overview"), QStringLiteral("Shotlist Overview"),
                                   parent);
    case Kind::unassigned:
        return new PlaceholderView(QStringLiteral("unassigned_files"), QStringLiteral("Unassigned Files"),
                                   parent);
    case Kind::missingOutput:
        return new PlaceholderView(QStringLiteral("missing_output_files"), QStringLiteral("Missing Output"),
                                   parent);
    case Kind::allCaptureFiles:
        return new PlaceholderView(QStringLiteral("all_capture_files"), QStringLiteral("All Files"), parent);
    case Kind::statistics:
        return new PlaceholderView(QStringLiteral("statistics"), QStringLiteral("Statistics"), parent);
    }
    return nullptr;
}

QWidget* makeInspector(const ViewContext& ctx, QWidget* parent) {
    auto* view =
        new PlaceholderView(QStringLiteral("shot_details"), inspectorTitle(ctx.worker->navigation()), parent);
    QObject::connect(ctx.worker, &SessionWorker::navigationChanged, view,
                     [view, worker = ctx.worker] { view->setTitle(inspectorTitle(worker->navigation())); });
    return view;
}

QWidget* makeBottomBar(const ViewContext&, QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("bottom_bar"));
    bar->setFrameShape(QFrame::NoFrame);
    bar->setFixedHeight(28);
    return bar;
}

QWidget* makeSettingsSheet(const ViewContext&, QWidget* parent) {
    return placeholderSheet(QStringLiteral("document_settings"), QStringLiteral("Document Settings"), parent);
}

QWidget* makeShotImporterSheet(const ViewContext&, QWidget* parent) {
    return placeholderSheet(QStringLiteral("shot_importer"), QStringLiteral("Import from Capture Folder"),
                            parent);
}

QWidget* makeWizardSheet(const ViewContext&, QWidget* parent) {
    return placeholderSheet(QStringLiteral("session_wizard"), QStringLiteral("Guided Import"), parent);
}

QWidget* makeInformationWindowContent(const ViewContext&, QWidget* parent) {
    auto* view = new PlaceholderView(QStringLiteral("shotlist_information"),
                                     QStringLiteral("Shotlist Information"), parent);
    view->setFixedSize(300, 125);
    return view;
}

QStringList toolbarItemIdentifiers() {
    QStringList identifiers;
    for (const ToolbarItem& item : toolbarItems) {
        identifiers << QString::fromLatin1(item.identifier);
    }
    return identifiers;
}

QWidget* makeToolbarItem(const QString& identifier, const ViewContext& ctx, QWidget* parent) {
    for (const ToolbarItem& item : toolbarItems) {
        if (identifier != QLatin1String(item.identifier)) {
            continue;
        }
        auto* button = new QToolButton(parent);
        button->setObjectName(identifier);
        button->setText(QString::fromLatin1(item.label));
        button->setToolTip(QString::fromLatin1(item.label));
        button->setIcon(TessUIExtensions::symbolIcon(QString::fromLatin1(item.symbol)));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        QObject::connect(button, &QToolButton::clicked, button,
                         [worker = ctx.worker, act = item.act] { act(*worker); });
        return button;
    }
    return nullptr;
}

void installDocumentMenus(QMenuBar* menuBar) {
    if (QMenu* file = menuNamed(menuBar, QStringLiteral("file_menu"))) {
        QAction* group = actionNamed(file, QStringLiteral("file_import_export"));
        workerAction(file, group, QStringLiteral("import_shotlist_file"),
                     QStringLiteral("Import Shotlist from File…"),
                     [](SessionWorker& worker) { worker.setPresentFileImporter(true); });
        workerAction(file, group, QStringLiteral("export_shotlist_report"),
                     QStringLiteral("Shotlist Report…"),
                     [](SessionWorker& worker) { worker.prepareShotlistReport(); });
        workerAction(file, group, QStringLiteral("export_capture_file_report"),
                     QStringLiteral("Capture File Report…"),
                     [](SessionWorker& worker) { worker.prepareCaptureFileReport(); });
    }
    if (QMenu* shotlist = menuNamed(menuBar, QStringLiteral("shotlist_menu"))) {
        workerAction(shotlist, nullptr, QStringLiteral("shotlist_settings"),
                     QStringLiteral("Document Settings…"),
                     [](SessionWorker& worker) { worker.setShowSettings(true); });
        workerAction(shotlist, nullptr, QStringLiteral("shotlist_index_capture"),
                     QStringLiteral("Index Capture Folder"),
                     [](SessionWorker& worker) { worker.indexCaptureFolder(); });
        workerAction(shotlist, nullptr, QStringLiteral("shotlist_index_output"),
                     QStringLiteral("Index Output Folder"),
                     [](SessionWorker& worker) { worker.indexOutputFolder(); });
        workerAction(shotlist, nullptr, QStringLiteral("shotlist_read_metadata"),
                     QStringLiteral("Read Metadata"), [](SessionWorker& worker) { worker.scanMetadata(); });
    }
}

void installEditMenu(QMenuBar* menuBar) {
    QMenu* edit = menuNamed(menuBar, QStringLiteral("edit_menu"));
    if (edit == nullptr) {
        return;
    }
    struct Item {
        const char* name;
        const char* text;
        QKeySequence::StandardKey key;
        const char* slot;
    };
    const Item items[] = {
        {"edit_cut", "Cut", QKeySequence::Cut, "cut"},
        {"edit_copy", "Copy", QKeySequence::Copy, "copy"},
        {"edit_paste", "Paste", QKeySequence::Paste, "paste"},
        {"edit_select_all", "Select All", QKeySequence::SelectAll, "selectAll"},
    };
    for (const Item& item : items) {
        QAction* action = edit->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setShortcut(item.key);
        QObject::connect(action, &QAction::triggered, action, [slot = item.slot] {
            if (QWidget* focus = QApplication::focusWidget()) {
                QMetaObject::invokeMethod(focus, slot);
            }
        });
    }
}

} // namespace Tessery
