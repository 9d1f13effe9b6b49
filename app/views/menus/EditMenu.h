#pragma once

class QAction;
class QMenu;
class QMenuBar;
class QObject;

namespace Tessery {

class FocusedDocument;
class UndoManager;

// Edit › Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z), enabled while their manager has a
// step to run. A text field with focus keeps these keys for its own typing.
struct UndoActions {
    QAction* undo = nullptr;
    QAction* redo = nullptr;
};

// Bound to `manager` for as long as it lives; none (or a destroyed one) disables both.
UndoActions makeUndoActions(UndoManager* manager, QObject* parent);
// Bound to the undo manager of the focused document window (`focused`), as it changes;
// disabled while no document window has focus.
UndoActions makeFocusedUndoActions(FocusedDocument& focused, QObject* parent);

// Adds the "Edit" menu with the focused document's Undo and Redo to `menuBar`.
QMenu* installEditMenu(QMenuBar* menuBar, FocusedDocument& focused);

} // namespace Tessery
