/*
 * Provides Undo and Redo actions bound to an UndoManager, either a fixed manager or the focused
 * document's, plus an Edit menu that holds them. UndoBinding does the binding. Its actions call
 * the bound manager, and it refreshes their enabled state when the manager reports a change, when
 * the manager is destroyed and when it is rebound.
 */
#include "app/views/menus/EditMenu.h"

#include "app/views/editing/UndoManager.h"
#include "app/views/menus/FocusedDocument.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace Tessery {

namespace {

// Keeps a pair of actions on one undo manager at a time.
class UndoBinding : public QObject {
public:
    // The actions are parented to `parent`, not to the binding, so the binding and both actions
    // share one owner.
    explicit UndoBinding(QObject* parent)
        : QObject(parent)
        , m_actions{new QAction(QObject::tr("Undo"), parent), new QAction(QObject::tr("Redo"), parent)} {
        m_actions.undo->setObjectName(QStringLiteral("undoAction"));
        m_actions.redo->setObjectName(QStringLiteral("redoAction"));
        m_actions.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        m_actions.redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        // The QPointer check makes a trigger a no-op when no manager is bound or the bound one has
        // been destroyed.
        connect(m_actions.undo, &QAction::triggered, this, [this] {
            if (m_manager) {
                m_manager->undo();
            }
        });
        connect(m_actions.redo, &QAction::triggered, this, [this] {
            if (m_manager) {
                m_manager->redo();
            }
        });
        refresh();
    }

    const UndoActions& actions() const { return m_actions; }

    void bind(UndoManager* manager) {
        // Rebinding the same manager returns early, which avoids connecting changed twice.
        if (m_manager == manager) {
            return;
        }
        if (m_manager) {
            // Drops every connection from the old manager to this binding, so it stops refreshing
            // the actions.
            disconnect(m_manager, nullptr, this, nullptr);
        }
        m_manager = manager;
        if (manager) {
            connect(manager, &UndoManager::changed, this, &UndoBinding::refresh);
            // Re-evaluates the actions when the manager goes away as well as when it changes.
            connect(manager, &QObject::destroyed, this, &UndoBinding::refresh);
        }
        refresh();
    }

private:
    void refresh() {
        // A missing manager disables both actions.
        m_actions.undo->setEnabled(m_manager && m_manager->canUndo());
        m_actions.redo->setEnabled(m_manager && m_manager->canRedo());
    }

    UndoActions m_actions;
    QPointer<UndoManager> m_manager;
};

} // namespace

// The binding is parented to `parent`. Only the two action pointers are returned, and the binding
// keeps them updated.
UndoActions makeUndoActions(UndoManager* manager, QObject* parent) {
    auto* binding = new UndoBinding(parent);
    binding->bind(manager);
    return binding->actions();
}

UndoActions makeFocusedUndoActions(FocusedDocument& focused, QObject* parent) {
    auto* binding = new UndoBinding(parent);
    // Reads the focused context on every call. Without a context the manager is null, which
    // disables both actions.
    const auto follow = [binding, &focused] {
        binding->bind(focused.context() ? focused.context()->undo : nullptr);
    };
    // Connecting with `binding` as the context ends the connection when the binding is destroyed.
    QObject::connect(&focused, &FocusedDocument::changed, binding, follow);
    // Binds to the document that is focused now, before any change is announced.
    follow();
    return binding->actions();
}

QMenu* installEditMenu(QMenuBar* menuBar, FocusedDocument& focused) {
    // The Edit menu is appended at the end of the bar, and it owns the binding and the actions.
    QMenu* menu = menuBar->addMenu(QObject::tr("Edit"));
    menu->setObjectName(QStringLiteral("editMenu"));
    const UndoActions actions = makeFocusedUndoActions(focused, menu);
    menu->addAction(actions.undo);
    menu->addAction(actions.redo);
    return menu;
}

} // namespace Tessery
