#pragma once

#include "session_core/database/SidebarGroupState.h"
#include "ui_kit/arborlin/NodeStateManager.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Tessery {

// The sidebar's expanded groups, kept in the document's own database so that a
// document reopens with its groups as the user left them. Reads come from the map
// in RAM, which the stored states fill once they have been read off the main thread
// (a path set before then keeps what it was set to); every write through a path's
// accessor is also saved, asynchronously, on the document's queue, in the order the
// writes were made.
class DBSidebarManager : public Arborlin::NodeStateManager {
    Q_OBJECT

public:
    // Where the states are kept: `read` hands every stored row or its error to its callback
    // on the main thread, after the saves asked for before it; `save` writes one path's
    // state later, in the order asked, and hands how it ended (null when stored) to its
    // callback on the main thread.
    struct Store {
        using Done = std::function<void(std::exception_ptr)>;
        using Rows = std::variant<std::vector<Keelstone::SidebarGroupState>, std::exception_ptr>;
        std::function<void(std::function<void(Rows)> rows)> read;
        std::function<void(bool expanded, const QString& path, Done done)> save;

        // The store of a document's queue, which must outlive the manager and its saves.
        static Store of(Platform::Sql::DatabaseQueue& dbQueue);
    };

    // Asks `store` for the stored states, which fill the map once they come.
    explicit DBSidebarManager(Store store, QObject* parent = nullptr);
    explicit DBSidebarManager(Platform::Sql::DatabaseQueue& dbQueue, QObject* parent = nullptr)
        : DBSidebarManager(Store::of(dbQueue), parent) {}

    // Every row of sidebarGroupState of the queue's database (a later row of the same
    // path wins), read now; an empty map when they cannot be read. Never fails.
    static States loadStates(Platform::Sql::DatabaseQueue& dbQueue);

    // The stored states have come (or could not be read).
    bool isLoaded() const { return m_loaded; }

    void setValue(const QString& path, bool expanded) override;
    void update(const QString& path, const std::function<void(bool&)>& change) override;

    // Writes the state of one path (its first row, or a new one of mode none) through
    // the store and returns at once; a failure is logged.
    void saveState(bool expanded, const QString& path);

private:
    // The stored rows as a map (a later row of the same path wins), or none with the
    // failure logged.
    static std::optional<States> statesOf(const Store::Rows& rows);
    void takeStored(const Store::Rows& rows);

    Store m_store;
    bool m_loaded = false;
    // What was set before the stored states came, which they do not undo.
    States m_setBeforeLoading;
};

} // namespace Tessery
