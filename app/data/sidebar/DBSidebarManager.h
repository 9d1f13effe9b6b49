#pragma once

#include "platform/sql/DatabaseQueue.h"
#include "ui_kit/arborlin/NodeStateManager.h"

#include <QString>
#include <functional>

namespace Tessery {

// The sidebar's expanded groups, kept in the document's own database so that a
// document reopens with its groups as the user left them. Reads come from the map
// in RAM; every write through a path's accessor is also saved, asynchronously, on
// the document's queue, in the order the writes were made.
class DBSidebarManager : public Arborlin::NodeStateManager {
    Q_OBJECT

public:
    // Reads the stored states synchronously through `dbQueue`, which must outlive
    // the manager and its pending saves.
    explicit DBSidebarManager(Platform::Sql::DatabaseQueue& dbQueue, QObject* parent = nullptr);

    // Every row of sidebarGroupState (a later row of the same path wins); an empty
    // map when they cannot be read. Never fails.
    static States loadStates(Platform::Sql::DatabaseQueue& dbQueue);

    void setValue(const QString& path, bool expanded) override;
    void update(const QString& path, const std::function<void(bool&)>& change) override;

    // Writes the state of one path (its first row, or a new one of mode none) on the
    // queue and returns at once; a failure is logged.
    void saveState(bool expanded, const QString& path);

private:
    Platform::Sql::DatabaseQueue& m_dbQueue;
};

} // namespace Tessery
