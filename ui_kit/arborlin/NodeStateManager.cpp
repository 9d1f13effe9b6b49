/*
 * Implements the map of expanded flags per path, with a main-thread check on both sides of a
 * binding. An absent path reads as expanded. setValue() always emits statesChanged, while
 * setStates() emits only when the map really changes. update() calls this class's own value() and
 * setValue(), while setAll() goes through the virtual setValue().
 */
#include "ui_kit/arborlin/NodeStateManager.h"

#include "platform/concurrency/MainThread.h"

#include <QtGlobal>

namespace Arborlin {

namespace {

void checkMainThread() {
    if (!Platform::isMainThread()) {
        qFatal("NodeStateManager: a state binding is used off the main thread");
    }
}

} // namespace

NodeStateManager::NodeStateManager(States states, QObject* parent)
    : QObject(parent)
    , m_states(std::move(states)) {}

NodeStateManager::States NodeStateManager::states() const {
    return m_states;
}

void NodeStateManager::setStates(const States& states) {
    if (states == m_states) {
        m_states = states;
        return;
    }
    m_states = states;
    emit statesChanged();
}

bool NodeStateManager::value(const QString& path) const {
    const auto found = m_states.find(path);
    // Example: with {"/C": false}, value("/C") is false and value("/A") is true.
    return found == m_states.end() ? true : found->second;
}

void NodeStateManager::setValue(const QString& path, bool expanded) {
    m_states[path] = expanded;
    emit statesChanged();
}

void NodeStateManager::update(const QString& path, const std::function<void(bool&)>& change) {
    // The qualified calls bind to this class's versions, so subclass overrides of value() and
    // setValue() are not used here.
    bool expanded = NodeStateManager::value(path);
    change(expanded);
    NodeStateManager::setValue(path, expanded);
}

TessUIExtensions::Binding<bool> NodeStateManager::binding(const QString& path) {
    // Captures this and the path by value, so the binding stays valid only while the manager
    // lives.
    return {[this, path] {
                checkMainThread();
                return value(path);
            },
            [this, path](const bool& expanded) {
                checkMainThread();
                setValue(path, expanded);
            }};
}

void NodeStateManager::expandAll() {
    setAll(true);
}

void NodeStateManager::collapseAll() {
    setAll(false);
}

void NodeStateManager::setAll(bool expanded) {
    // The paths are copied first so that setValue(), which may be overridden, never writes the map
    // while it is being iterated. No path is added, so an empty map stays empty.
    QStringList snapshot;
    for (const auto& [path, flag] : m_states) {
        snapshot << path;
    }
    // Through the overridable setter, so a store that saves single groups saves these too.
    for (const QString& path : snapshot) {
        setValue(path, expanded);
    }
}

} // namespace Arborlin
