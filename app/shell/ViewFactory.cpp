/*
 * Builds the widgets of a document window from a ViewContext. These are the sidebar parts, the
 * detail view for a navigation, the inspector, the bottom bar, the sheets, the information window,
 * the toolbar buttons, and the document and Edit menus. Each function creates and configures one
 * widget under `parent` and returns it. Most set an object name by which the window and its tests
 * find them. Toolbar buttons under one parent share a single DocumentActionButtons, so all of them
 * show actions from the same set.
 */
#include "app/shell/ViewFactory.h"

#include "app/document/worker/SessionWorker.h"
#include "app/settings/PresetSavePrompt.h"
#include "app/views/inspector/ShotInspector.h"
#include "app/views/inspector/StatsView.h"
#include "app/views/menus/DocumentMenus.h"
#include "app/views/menus/EditMenu.h"
#include "app/views/menus/FocusedDocument.h"
#include "app/views/menus/ShotContextMenu.h"
#include "app/views/settings/DocumentSettingsView.h"
#include "app/views/setup/SessionWizard.h"
#include "app/views/sidebar/DocumentActionButtons.h"
#include "app/views/sidebar/SidebarControls.h"
#include "app/views/sidebar/SidebarShotTree.h"
#include "app/views/status/BottomBar.h"
#include "app/views/status/CatchUpIndicator.h"
#include "app/views/status/ShotCountGauge.h"
#include "app/views/status/ShotlistHUD.h"
#include "app/views/tables/ShotFilesView.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "app/views/tables/UnassignedFilesView.h"
#include "platform/defaults/UserDefaults.h"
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

// Searches only the bar's direct children, so a deeper submenu with the same name is not found.
QMenu* menuNamed(QMenuBar* menuBar, const QString& name) {
    return menuBar->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
}

// The toolbar's items and the set-up actions they show.
struct ToolbarItem {
    const char* identifier;
    // Member-function pointer to the DocumentActionButtons getter that yields this item's action.
    QAction* (DocumentActionButtons::*action)() const;
};

// This order is the order that toolbarItemIdentifiers reports.
const ToolbarItem toolbarItems[] = {
    {"OpenWizard", &DocumentActionButtons::openWizard},
    {"IndexCapture", &DocumentActionButtons::indexCaptureFolder},
    {"IndexOutput", &DocumentActionButtons::indexOutputFolder},
    {"ReadMetadata", &DocumentActionButtons::readMetadata},
};

} // namespace

QWidget* makeSidebarContent(const ViewContext& ctx, QWidget* parent) {
    return new SidebarShotTree(ctx, parent);
}

QWidget* makeSidebarControls(const ViewContext& ctx, QWidget* parent) {
    return new SidebarControls(ctx, parent);
}

QWidget* makeDetailView(const ContentViewSelection& selection, const ViewContext& ctx, QWidget* parent) {
    // Each view is named after the navigation it shows, which the window's tests find.
    const auto named = [](QWidget* view, const char* name) {
        view->setObjectName(QString::fromLatin1(name));
        return view;
    };
    // Shot, missing-output and all-files lists share one view type; ShotFilesView::configuration
    // derives from the selection what each one shows.
    switch (selection.kind) {
    case Kind::shot:
        return named(new ShotFilesView(ctx, ShotFilesView::configuration(selection), parent), "shot_files");
    case Kind::missingOutput:
        return named(new ShotFilesView(ctx, ShotFilesView::configuration(selection), parent),
                     "missing_output_files");
    case Kind::allCaptureFiles:
        return named(new ShotFilesView(ctx, ShotFilesView::configuration(selection), parent),
                     "all_capture_files");
    case Kind::overview: {
        auto* overview = new ShotlistOverviewView(ctx, parent);
        // The sidebar's shot menu serves the table's rows too.
        overview->setMenuFactory([ctx](const std::set<std::int64_t>& ids,
                                       std::optional<std::int64_t> clickedID, QWidget* menuParent) -> QMenu* {
            const std::vector<std::optional<std::int64_t>> selected(ids.begin(), ids.end());
            return new ShotContextMenu(selected, clickedID, ctx, menuParent);
        });
        return named(overview, "shotlist_overview");
    }
    case Kind::unassigned:
        return named(new UnassignedFilesView(ctx, parent), "unassigned_files");
    case Kind::statistics:
        return named(new StatsView(ctx, parent), "statistics");
    }
    // Reached only for a kind that no case matches.
    return nullptr;
}

QWidget* makeInspector(const ViewContext& ctx, QWidget* parent) {
    auto* inspector = new ShotInspector(ctx, parent);
    inspector->setObjectName(QStringLiteral("shot_details"));
    return inspector;
}

QWidget* makeBottomBar(const ViewContext& ctx, QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("bottom_bar"));
    bar->setFrameShape(QFrame::NoFrame);
    bar->setFixedHeight(28);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 0, 8, 0);
    // The stretch pushes the indicator to the trailing edge of the 28-pixel bar.
    layout->addStretch(1);
    // The capture folder's work still to do, under the table and its footer.
    layout->addWidget(new CatchUpIndicator(*ctx.edits().status(), bar));
    return bar;
}

QWidget* makeSettingsSheet(const ViewContext& ctx, QWidget* parent) {
    auto* sheet = new DocumentSettingsView(ctx, parent);
    sheet->setObjectName(QStringLiteral("document_settings"));
    // Without a preset store, the sheet gets no save prompt.
    if (ctx.presets) {
        sheet->setPresetPrompt([presets = ctx.presets](QWidget* promptParent,
                                                       const Keelstone::MatchingPattern& pattern,
                                                       PresetKind kind) {
            auto* prompt = new PresetSavePrompt(*presets, pattern, kind, promptParent);
            // open() shows the prompt modal to its window without blocking, and WA_DeleteOnClose
            // frees it once it is closed.
            prompt->setAttribute(Qt::WA_DeleteOnClose);
            prompt->setWindowModality(Qt::WindowModal);
            prompt->open();
        });
    }
    return sheet;
}

QWidget* makeShotImporterSheet(const ViewContext& ctx, QWidget* parent) {
    // The base URL is read once, when the sheet is made.
    auto* sheet = new ShotImporterSheet(ctx, ctx.edits().status()->baseURL(), parent);
    sheet->setObjectName(QStringLiteral("shot_importer"));
    return sheet;
}

QWidget* makeWizardSheet(const ViewContext& ctx, QWidget* parent) {
    auto* sheet = new SessionWizard(ctx, ctx.edits().status()->baseURL(), parent);
    sheet->setObjectName(QStringLiteral("session_wizard"));
    return sheet;
}

QWidget* makeInformationWindowContent(const std::optional<QUuid>& shotlistID,
                                      Platform::UserDefaults& defaults, QWidget* parent) {
    auto* view = new ShotlistHUD(shotlistID, defaults, parent);
    view->setObjectName(QStringLiteral("shotlist_information"));
    view->setMinimumSize(300, 125);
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
        // An identifier that matches no item falls through to nullptr.
        if (identifier != QLatin1String(item.identifier)) {
            continue;
        }
        // One set of actions per toolbar, following the document's folder bookmarks.
        auto* actions = parent->findChild<DocumentActionButtons*>(QString(), Qt::FindDirectChildrenOnly);
        if (actions == nullptr) {
            actions = new DocumentActionButtons(ctx, parent);
        }
        auto* button = new QToolButton(parent);
        // Calls the getter through the member pointer, e.g. openWizard for "OpenWizard".
        button->setDefaultAction((actions->*item.action)());
        button->setObjectName(identifier);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        return button;
    }
    return nullptr;
}

void addDocumentMenus(QMenuBar* menuBar, FocusedDocument& focused) {
    // Uses the standard defaults, not the context's.
    installDocumentMenus(menuBar, Platform::UserDefaults::standard(), focused);
}

void addEditMenu(QMenuBar* menuBar, FocusedDocument& focused) {
    QMenu* edit = menuNamed(menuBar, QStringLiteral("edit_menu"));
    // Without a menu named edit_menu, the bar is left as it is.
    if (edit == nullptr) {
        return;
    }
    // Undo and redo act on whichever document has focus.
    const UndoActions undo = makeFocusedUndoActions(focused, edit);
    edit->addAction(undo.undo);
    edit->addAction(undo.redo);
    edit->addSeparator();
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
        // The focus widget is looked up when the action triggers, and the slot is called by name.
        // Each action therefore works on whatever widget has focus at that moment. For a widget
        // without that method, invokeMethod returns false and the widget is left unchanged.
        QObject::connect(action, &QAction::triggered, action, [slot = item.slot] {
            if (QWidget* focus = QApplication::focusWidget()) {
                QMetaObject::invokeMethod(focus, slot);
            }
        });
    }
}

} // namespace Tessery
