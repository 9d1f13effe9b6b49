/*
 * Checks UndoManager's two lists of steps, and the Edit menu's undo and redo actions built over
 * it. Counter stands for an edit that registers its own reverse on every change. With it, the
 * first test follows a step registered while undoing onto the redo list, and one registered while
 * redoing back onto the undo list. The later tests check that steps do not nest, that the actions
 * enable and disable with the manager's state and lifetime, and that the menu bar's items follow
 * whichever manager the FocusedDocument context carries.
 */
#include "app/document/worker/SessionWorker.h"
#include "app/views/editing/UndoManager.h"
#include "app/views/menus/EditMenu.h"
#include "app/views/menus/FocusedDocument.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace Tessery;

// A value edited through the manager the way the text field does it: each step sets
// the value back and registers its own reverse.
struct Counter {
    UndoManager& undo;
    int value = 0;

    void set(int next) {
        const int previous = value;
        value = next;
        // Captures both values so the reverse can register its own reverse in turn; after set(1)
        // then set(2), undo runs revert(1, 2). The closure holds this Counter, so the Counter must
        // outlive any step the manager may still run.
        undo.registerUndo([this, previous, next] { revert(previous, next); });
    }
    void revert(int to, int from) {
        value = to;
        // Swapping the arguments makes the registered step reverse this one: revert(1, 2)
        // registers revert(2, 1), which sets 2 again when redone.
        undo.registerUndo([this, to, from] { revert(from, to); });
    }
};

TEST(UndoManager, RegistrationsWhileUndoingBecomeRedoStepsAndBack) {
    UndoManager undo;
    Counter counter{undo};
    counter.set(1);
    counter.set(2);
    // Undo runs the last registration, revert(1, 2); what that step registers while running
    // becomes the redo step.
    undo.undo();
    EXPECT_EQ(counter.value, 1);
    EXPECT_TRUE(undo.canUndo());
    EXPECT_TRUE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(counter.value, 0);
    EXPECT_FALSE(undo.canUndo());
    // Each redo step registers its reverse, which goes back onto the undo list, so the following
    // undo finds revert(1, 2) again.
    undo.redo();
    undo.redo();
    EXPECT_EQ(counter.value, 2);
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(counter.value, 1);
    // A new change clears what could be redone.
    counter.set(5);
    EXPECT_FALSE(undo.canRedo());
    // Undoes set(5), whose reverse is revert(1, 5), so the value returns to 1 and revert(5, 1) is
    // the only redo step.
    undo.undo();
    EXPECT_EQ(counter.value, 1);
    // Nothing left to redo past the new change; the empty lists ignore the request.
    undo.redo();
    undo.redo();
    EXPECT_EQ(counter.value, 5);
}

TEST(UndoManager, AStepThatRegistersNothingCannotBeRedoneAndStepsDoNotNest) {
    UndoManager undo;
    int runs = 0;
    // Registered first, so it runs second; its nested undo call must not start another step.
    undo.registerUndo([&] {
        ++runs;
        EXPECT_TRUE(undo.isUndoing());
        undo.undo(); // ignored while a step runs
    });
    undo.registerUndo([&] { ++runs; });
    // Runs the later registration, which registers nothing, so the redo list stays empty.
    undo.undo();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(undo.isUndoing());
    undo.registerUndo([] {});
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
}

TEST(EditMenu, UndoAndRedoFollowTheirManagerAndItsShortcuts) {
    auto undo = std::make_unique<UndoManager>();
    QObject owner;
    const UndoActions actions = makeUndoActions(undo.get(), &owner);
    EXPECT_EQ(actions.undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(actions.redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_FALSE(actions.undo->isEnabled());
    EXPECT_FALSE(actions.redo->isEnabled());
    Counter counter{*undo};
    counter.set(3);
    EXPECT_TRUE(actions.undo->isEnabled());
    actions.undo->trigger();
    EXPECT_EQ(counter.value, 0);
    EXPECT_FALSE(actions.undo->isEnabled());
    EXPECT_TRUE(actions.redo->isEnabled());
    actions.redo->trigger();
    EXPECT_EQ(counter.value, 3);
    // Destroying the manager must disable the actions, and a later trigger must be ignored.
    undo.reset();
    EXPECT_FALSE(actions.undo->isEnabled());
    actions.undo->trigger(); // no manager: nothing happens
}

TEST(EditMenu, TheMenuBarsItemsActOnTheFocusedDocument) {
    QMenuBar bar;
    FocusedDocument focused;
    QMenu* menu = installEditMenu(&bar, focused);
    EXPECT_EQ(menu->title(), QStringLiteral("Edit"));
    QAction* undoAction = menu->findChild<QAction*>(QStringLiteral("undoAction"));
    ASSERT_TRUE(undoAction);
    // The Edit menu is expected to hold exactly two actions, undo and redo.
    EXPECT_EQ(menu->actions().size(), 2);

    SessionWorker firstDocument(false);
    SessionWorker secondDocument(false);
    UndoManager first;
    UndoManager second;
    Counter inFirst{first};
    inFirst.set(1);
    // The last field is the undo manager the menu follows; the other view services stay null here.
    focused.setContext(
        ViewContext{firstDocument.queries(), firstDocument.edits(), nullptr, nullptr, nullptr, &first});
    EXPECT_TRUE(undoAction->isEnabled());
    focused.setContext(
        ViewContext{secondDocument.queries(), secondDocument.edits(), nullptr, nullptr, nullptr, &second});
    // Switching to a document whose manager is empty disables undo, though the first manager still
    // holds a step.
    EXPECT_FALSE(undoAction->isEnabled());
    focused.setContext(
        ViewContext{firstDocument.queries(), firstDocument.edits(), nullptr, nullptr, nullptr, &first});
    // Back on the first document, the trigger undoes inFirst's step through the first manager.
    undoAction->trigger();
    EXPECT_EQ(inFirst.value, 0);
    // With no focused document the action has no manager and stays disabled.
    focused.setContext(std::nullopt);
    EXPECT_FALSE(undoAction->isEnabled());
}

} // namespace
