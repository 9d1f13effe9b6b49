#pragma once

#include "ui_kit/ui_extensions/Binding.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>

namespace Arborlin {

// The expanded state of tree groups by path. A path that was never set reads as
// expanded. `statesChanged` tells observers about any change of the map; a document
// subclass overrides the accessors to save every change.
class NodeStateManager : public QObject {
    Q_OBJECT

public:
    using States = std::map<QString, bool>;

    explicit NodeStateManager(States states = {}, QObject* parent = nullptr);

    virtual States states() const;
    // Tells observers only when the new map differs from the stored one.
    virtual void setStates(const States& states);

    // The stored flag of `path`, or true when it is not stored.
    virtual bool value(const QString& path) const;
    // Stores the flag and always tells observers, also when it was stored already.
    virtual void setValue(const QString& path, bool expanded);
    // Reads the flag as value() does, lets `change` edit it and stores it through
    // this class's own setter; a subclass that acts on every change overrides this too.
    virtual void update(const QString& path, const std::function<void(bool&)>& change);

    // Reads and writes through the overridable accessors; both sides run on the main thread.
    virtual TessUIExtensions::Binding<bool> binding(const QString& path);

    virtual void expandAll();
    virtual void collapseAll();
    // Sets every stored path to `expanded` through setValue(), one change per path;
    // never adds a path.
    virtual void setAll(bool expanded);

signals:
    void statesChanged();

protected:
    // The stored map itself, for subclasses that write entries without the accessors.
    States& storage() { return m_states; }

private:
    States m_states;
};

} // namespace Arborlin
