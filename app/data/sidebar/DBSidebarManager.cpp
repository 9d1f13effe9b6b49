#include "app/data/sidebar/DBSidebarManager.h"

#include "platform/core/Error.h"
#include "platform/log/Logger.h"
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

DBSidebarManager::DBSidebarManager(DatabaseQueue& dbQueue, QObject* parent)
    : NodeStateManager(loadStates(dbQueue), parent)
    , m_dbQueue(dbQueue) {}

DBSidebarManager::States DBSidebarManager::loadStates(DatabaseQueue& dbQueue) {
    logger().notice("Loading sidebar expanded states from database. ");
    try {
        return dbQueue.read([](Database& db) {
            States states;
            for (const Keelstone::SidebarGroupState& row : fetchAll<Keelstone::SidebarGroupState>(db)) {
                states[row.groupPath] = row.state;
            }
            return states;
        });
    } catch (const std::exception& error) {
        logger().error("Failed to load sidebar states from database: %s", Platform::describe(error));
        return {};
    }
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
    // Posted to the document's serial queue from the main thread, so saves reach
    // the database in the order they were made and the last one decides.
    m_dbQueue.asyncWrite<void>(
        [expanded, path](Database& db) { Keelstone::SidebarGroupState::saveState(expanded, path, db); },
        [path](const DatabaseResult<void>& result) {
            if (!result.succeeded()) {
                logger().error("Failed to save sidebar state for path '%s' to database: %s", path,
                               describe(result.error()));
            }
        });
}

} // namespace Tessery
