#pragma once

#include "app/document/ContentViewSelection.h"
#include "app/views/ViewContext.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class QMenuBar;
class QWidget;

namespace Platform {
class UserDefaults;
}

// The one place where the document window gets the views it is made of. Each function
// builds a fresh view owned by `parent`; the window never looks inside one.
namespace Tessery {

class FocusedDocument;

// The sidebar below its four fixed rows and the "Shotlist" header: the shot tree.
QWidget* makeSidebarContent(const ViewContext& ctx, QWidget* parent);
// The controls in the bar pinned under the sidebar list.
QWidget* makeSidebarControls(const ViewContext& ctx, QWidget* parent);
// The detail column's view for one navigation value; a different shot gets a fresh view.
QWidget* makeDetailView(const ContentViewSelection& selection, const ViewContext& ctx, QWidget* parent);
// The inspector column's content, built once per window; it follows the worker's
// navigation itself (one shot's details, or the whole shotlist's summary).
QWidget* makeInspector(const ViewContext& ctx, QWidget* parent);
// The footer under the detail column.
QWidget* makeBottomBar(const ViewContext& ctx, QWidget* parent);

// Sheet contents; the window shows each in a window-modal dialog while the worker's flag
// is raised. A content dismisses itself with TessUIExtensions::dismissSheet.
QWidget* makeSettingsSheet(const ViewContext& ctx, QWidget* parent);
QWidget* makeShotImporterSheet(const ViewContext& ctx, QWidget* parent);
QWidget* makeWizardSheet(const ViewContext& ctx, QWidget* parent);

// The "Shotlist Information" window's content for the document with that identifier.
QWidget* makeInformationWindowContent(const std::optional<QUuid>& shotlistID,
                                      Platform::UserDefaults& defaults, QWidget* parent);

// The toolbar's item identifiers, in order, and the item for each.
QStringList toolbarItemIdentifiers();
QWidget* makeToolbarItem(const QString& identifier, const ViewContext& ctx, QWidget* parent);

// The document menus: the import/export group of the File menu (after the action named
// "file_import_export"), the View menu's additions (after "view_additions") and the
// "Shotlist" menu (the menu named "shotlist_menu"). They act on `focused`.
void addDocumentMenus(QMenuBar* menuBar, FocusedDocument& focused);
// The Edit menu (the menu named "edit_menu"), whose Undo and Redo are `focused`'s.
void addEditMenu(QMenuBar* menuBar, FocusedDocument& focused);

} // namespace Tessery
