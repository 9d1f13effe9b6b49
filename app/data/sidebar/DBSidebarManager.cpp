/*
 * Keeps sidebar group expanded states in an in-memory map and mirrors each change to the document
 * database through a Store made of two asynchronous callbacks. The constructor starts the read.
 * When the rows arrive on the main thread, takeStored lays them under any values set in the
 * meantime and marks the manager loaded. Each setValue updates the map, remembers the value while
 * loading is pending, and queues a save whose failure is only logged. loadStates does the same
 * read synchronously.
 */
#include "app/data/sidebar/DBSidebarManager.h"

#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/DatabaseResult.h"
#include "platform/sql/Record.h"
#include "session_core/database/SidebarGroupState.h"

#include <QPointer>

namespace Tessery {

using namespace Platform::Sql;

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("DBSidebarManager"));
    return instance;
}

// Turns a stored exception into log text; anything that is not a std::exception becomes "unknown
// error".
QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return Platform::describe(caught);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

DBSidebarManager::Store DBSidebarManager::Store::of(DatabaseQueue& dbQueue) {
    using Stored = std::vector<Keelstone::SidebarGroupState>;
    // Both closures hold a reference to the queue, which is why the queue must outlive the store
    // and its pending work.
    return Store{[&dbQueue](std::function<void(Rows)> rows) {
                     dbQueue.asyncRead<Stored>(
                         [](Database& db) { return fetchAll<Keelstone::SidebarGroupState>(db); },
                         [rows = std::move(rows)](const DatabaseResult<Stored>& result) {
                             // Success hands over the fetched rows and failure the error pointer,
                             // so the callback gets exactly one of the two.
                             rows(result.succeeded() ? Rows(result.get()) : Rows(result.error()));
                         });
                 },
                 [&dbQueue](bool expanded, const QString& path, Done done) {
                     dbQueue.asyncWrite<void>(
                         [expanded, path](Database& db) {
                             Keelstone::SidebarGroupState::saveState(expanded, path, db);
                         },
                         [done = std::move(done)](const DatabaseResult<void>& result) {
                             done(result.succeeded() ? nullptr : result.error());
                         });
                 }};
}

DBSidebarManager::DBSidebarManager(Store store, QObject* parent)
    : NodeStateManager({}, parent)
    , m_store(std::move(store)) {
    logger().notice("Loading sidebar expanded states from database. ");
    // The QPointer drops the rows if the manager was destroyed before the read finished, instead
    // of touching a dead object.
    m_store.read([self = QPointer(this)](const Store::Rows& rows) {
        if (self) {
            self->takeStored(rows);
        }
    });
}

std::optional<DBSidebarManager::States> DBSidebarManager::statesOf(const Store::Rows& rows) {
    if (const auto* error = std::get_if<std::exception_ptr>(&rows)) {
        logger().error("Failed to load sidebar states from database: %s", describe(*error));
        return std::nullopt;
    }
    States states;
    // Inserting in row order lets a later row of the same path overwrite an earlier one.
    for (const Keelstone::SidebarGroupState& row : std::get<0>(rows)) {
        states[row.groupPath] = row.state;
    }
    return states;
}

DBSidebarManager::States DBSidebarManager::loadStates(DatabaseQueue& dbQueue) {
    try {
        // A failed read and a thrown exception both go through statesOf, so either one is logged
        // and yields an empty map.
        return statesOf(dbQueue.read([](Database& db) { return fetchAll<Keelstone::SidebarGroupState>(db); }))
            .value_or(States{});
    } catch (...) {
        return statesOf(std::current_exception()).value_or(States{});
    }
}

void DBSidebarManager::takeStored(const Store::Rows& rows) {
    // A failed read still counts as loaded; the map then holds only the values set before it.
    m_loaded = true;
    States states = statesOf(rows).value_or(States{});
    // Values set before the read win over stored ones. E.g. Portraits is stored as false and the
    // user sets it to true before the rows come, so it stays true.
    for (const auto& [path, expanded] : m_setBeforeLoading) {
        states[path] = expanded;
    }
    m_setBeforeLoading.clear();
    setStates(states);
}

void DBSidebarManager::setValue(const QString& path, bool expanded) {
    NodeStateManager::setValue(path, expanded);
    // Only needed before loading; afterwards no stored rows will arrive to override the value.
    if (!m_loaded) {
        m_setBeforeLoading[path] = expanded;
    }
    saveState(expanded, path);
}

void DBSidebarManager::update(const QString& path, const std::function<void(bool&)>& change) {
    // Writes back through setValue, so the changed value is saved and, before loading, also
    // remembered.
    bool expanded = value(path);
    change(expanded);
    setValue(path, expanded);
}

void DBSidebarManager::saveState(bool expanded, const QString& path) {
    logger().debug("Saving node state for path '%s' to database.", path);
    // Saved in the order they were made from the main thread, so the last one decides.
    m_store.save(expanded, path, [path](const std::exception_ptr& error) {
        if (error) {
            logger().error("Failed to save sidebar state for path '%s' to database: %s", path,
                           describe(error));
        }
    });
}

} // namespace Tessery
