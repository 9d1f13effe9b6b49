#pragma once

#include <QObject>
#include <functional>
#include <vector>

namespace Tessery {

// A window's undo history. Each registered action undoes one change; an action
// registers the action that reverses it again, and where that registration goes
// depends on what is running: while an undo runs it becomes the redo step, while a
// redo runs the undo step, and otherwise a new undo step that clears the redo steps.
// An action that registers nothing cannot be redone. Main thread only.
class UndoManager : public QObject {
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject* parent = nullptr);

    void registerUndo(Action action);

    bool canUndo() const { return !m_undoSteps.empty(); }
    bool canRedo() const { return !m_redoSteps.empty(); }
    bool isUndoing() const { return m_state == State::undoing; }
    bool isRedoing() const { return m_state == State::redoing; }

    // Runs the latest undo (redo) step; nothing while none is left or a step runs.
    void undo();
    void redo();
    void removeAllActions();

signals:
    // canUndo() or canRedo() may have changed.
    void changed();

private:
    enum class State {
        idle,
        undoing,
        redoing,
    };

    void run(std::vector<Action>& steps, State state);

    std::vector<Action> m_undoSteps;
    std::vector<Action> m_redoSteps;
    State m_state = State::idle;
};

} // namespace Tessery
