/*
 * Keeps two stacks of closures and a state flag. run() pops a step and sets the state, so that
 * registerUndo, called from inside that step, files its reverse on the opposite stack.
 */
#include "app/views/editing/UndoManager.h"

namespace Tessery {

UndoManager::UndoManager(QObject* parent)
    : QObject(parent) {}

void UndoManager::registerUndo(Action action) {
    switch (m_state) {
    case State::undoing:
        m_redoSteps.push_back(std::move(action));
        break;
    case State::redoing:
        m_undoSteps.push_back(std::move(action));
        break;
    case State::idle:
        m_undoSteps.push_back(std::move(action));
        // A fresh change makes the old redo steps stale, so they are dropped.
        m_redoSteps.clear();
        break;
    }
    emit changed();
}

void UndoManager::undo() {
    run(m_undoSteps, State::undoing);
}

void UndoManager::redo() {
    run(m_redoSteps, State::redoing);
}

void UndoManager::run(std::vector<Action>& steps, State state) {
    // Re-entry guard: undo() or redo() called from inside a running step does nothing.
    if (m_state != State::idle || steps.empty()) {
        return;
    }
    // Taken off first: the step may register its reverse on either list.
    const Action action = std::move(steps.back());
    steps.pop_back();
    // The destructor restores idle and emits changed() even when the action throws.
    struct Reset {
        UndoManager& manager;
        ~Reset() {
            manager.m_state = State::idle;
            emit manager.changed();
        }
    } reset{*this};
    m_state = state;
    action();
}

void UndoManager::removeAllActions() {
    m_undoSteps.clear();
    m_redoSteps.clear();
    emit changed();
}

} // namespace Tessery
