#pragma once

#include "session_core/database/SidebarGroupState.h"
#include "ui_kit/arborlin/NodeStateManager.h"

#include <QString>
#include <exception>
#include <functional>
#include <variant>
#include <vector>

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Tessery {

// The sidebar's expanded groups, kept in the document's own database so that a
// document reopens with its groups as the user left them. Reads come from the map
// in RAM; every write through a path's accessor is also saved, asynchronously, on
// the document's queue, in the order the writes were made.
class DBSidebarManager : public Arborlin::NodeStateManager {
    Q_OBJECT

public:
    // Where the states are kept: `read` returns every stored row or its error, `save` writes
    // one path's state later, in the order asked, and hands how it ended (null when
    // stored) to its callback on the main thread.
    struct Store {
        using Done = std::function<void(std::exception_ptr)>;
        using Rows = std::variant<std::vector<Keelstone::SidebarGroupState>, std::exception_ptr>;
        std::function<Rows()> read;
        std::function<void(bool expanded, const QString& path, Done done)> save;

        // The store of a document's queue, which must outlive the manager and its saves.
        static Store of(Platform::Sql::DatabaseQueue& dbQueue);
    };

    // Reads the stored states synchronously from `store`.
    explicit DBSidebarManager(Store store, QObject* parent = nullptr);
    explicit DBSidebarManager(Platform::Sql::DatabaseQueue& dbQueue, QObject* parent = nullptr)
        : DBSidebarManager(Store::of(dbQueue), parent) {}

    // Every row of sidebarGroupState (a later row of the same path wins); an empty
    // map when they cannot be read. Never fails.
    static States loadStates(const Store& store);
    static States loadStates(Platform::Sql::DatabaseQueue& dbQueue) { return loadStates(Store::of(dbQueue)); }

    void setValue(const QString& path, bool expanded) override;
    void update(const QString& path, const std::function<void(bool&)>& change) override;

    // Writes the state of one path (its first row, or a new one of mode none) through
    // the store and returns at once; a failure is logged.
    void saveState(bool expanded, const QString& path);

private:
    Store m_store;
};

} // namespace Tessery
