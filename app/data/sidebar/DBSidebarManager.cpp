#include "app/data/sidebar/DBSidebarManager.h"

#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/DatabaseResult.h"
#include "platform/sql/Record.h"
#include "session_core/database/SidebarGroupState.h"

namespace Tessery {

using namespace Platform::Sql;

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("DBSidebarManager"));
    return instance;
}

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
    return Store{[&dbQueue]() -> Rows {
                     try {
                         return dbQueue.read(
                             [](Database& db) { return fetchAll<Keelstone::SidebarGroupState>(db); });
                     } catch (...) {
                         return std::current_exception();
                     }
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
    : NodeStateManager(loadStates(store), parent)
    , m_store(std::move(store)) {}

DBSidebarManager::States DBSidebarManager::loadStates(const Store& store) {
    logger().notice("Loading sidebar expanded states from database. ");
    const Store::Rows rows = store.read();
    if (const auto* error = std::get_if<std::exception_ptr>(&rows)) {
        logger().error("Failed to load sidebar states from database: %s", describe(*error));
        return {};
    }
    States states;
    for (const Keelstone::SidebarGroupState& row : std::get<0>(rows)) {
        states[row.groupPath] = row.state;
    }
    return states;
}

void DBSidebarManager::setValue(const QString& path, bool expanded) {
    NodeStateManager::setValue(path, expanded);
    saveState(expanded, path);
}

void DBSidebarManager::update(const QString& path, const std::function<void(bool&)>& change) {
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
