#include "app/document/InfluxLogger.h"
#include "app/document/SessionWorker.h"
#include "platform/core/BundleInfo.h"
#include "platform/log/Logger.h"
#include "platform/sql/Record.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace Tessery {

namespace {

using Platform::Sql::Database;
using Platform::Sql::DatabaseValue;

const Platform::Logger& viewMenuLogger() {
    static const Platform::Logger instance(QString::fromUtf8(Platform::BundleInfo::identifier),
                                           QStringLiteral("ViewMenu"));
    return instance;
}

std::vector<std::int64_t> idsOf(const std::vector<Keelstone::Shot>& shots) {
    std::vector<std::int64_t> ids;
    for (const Keelstone::Shot& shot : shots) {
        if (shot.id) {
            ids.push_back(*shot.id);
        }
    }
    return ids;
}

// Runs one statement per id in the caller's write: "UPDATE shotlist SET ... WHERE id = ?".
// Rows that no longer exist are left alone.
void updateEach(Database& db, const QString& assignment, const std::vector<std::int64_t>& ids) {
    const QString sql = QStringLiteral("UPDATE \"shotlist\" SET %1 WHERE \"id\" = ?").arg(assignment);
    for (const std::int64_t id : ids) {
        db.cachedStatement(sql).execute({DatabaseValue(id)});
    }
}

// The set list a drop stores: without the "/" at either end, as a shot stores it.
std::optional<QString> trimmedSetList(const std::optional<QString>& setList) {
    Keelstone::Shot shot;
    shot.setTrimmingSetList(setList);
    return shot.setList;
}

} // namespace

std::shared_future<void> SessionWorker::setNestingMode(Keelstone::NestingMode mode) {
    return startTask([this, mode] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The sidebar’s grouping could not be changed."));
        try {
            m_dbQueue->write([mode](Database& db) {
                db.execute(QStringLiteral("UPDATE \"documentSettings\" SET \"sidebarNestingMode\" = ?"),
                           {DatabaseValue(Keelstone::rawValue(mode))});
                // A document whose settings were never written gets its row now, so the
                // choice is not lost.
                if (db.changesCount() == 0) {
                    Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::fetchOrDefault(db);
                    settings.sidebarNestingMode = mode;
                    settings.save(db);
                }
            });
        } catch (const std::exception& failure) {
            viewMenuLogger().error("Failed to set sidebar nesting mode: %s", Platform::describe(failure));
            warnUser(QStringLiteral("The sidebar’s grouping could not be changed."),
                     std::current_exception());
        }
    });
}

std::shared_future<void> SessionWorker::toggleDroppedStatus(const std::vector<Keelstone::Shot>& shots,
                                                            bool dropped) {
    logger().info("Toggling dropped status for %ld shots from the shotlist.", qint64(shots.size()));
    const std::vector<std::int64_t> ids = idsOf(shots);
    return startTask([this, ids, dropped] {
        // Asked anew: its failure is told again.
        warningPassed(dropped ? QStringLiteral("The shots could not be marked as dropped.")
                              : QStringLiteral("The shots could not be marked as not dropped."));
        try {
            m_dbQueue->write([&](Database& db) {
                updateEach(db,
                           dropped ? QStringLiteral("\"status\" = \"status\" | 1024")
                                   : QStringLiteral("\"status\" = \"status\" & ~1024"),
                           ids);
            });
        } catch (const std::exception& failure) {
            logger().error("%s", Platform::describe(failure));
            warnUser(dropped ? QStringLiteral("The shots could not be marked as dropped.")
                             : QStringLiteral("The shots could not be marked as not dropped."),
                     std::current_exception());
        }
    });
}

std::shared_future<void> SessionWorker::resetNicknames(const std::vector<Keelstone::Shot>& shots) {
    const std::vector<std::int64_t> ids = idsOf(shots);
    const qint64 count = qint64(shots.size());
    return startTask([this, ids, count] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The shots’ nicknames could not be reset."));
        try {
            m_dbQueue->write(
                [&](Database& db) { updateEach(db, QStringLiteral("\"nickname\" = NULL"), ids); });
        } catch (const std::exception& failure) {
            logger().error("Failed save the %ld shot nicknames: %s", count, Platform::describe(failure));
            warnUser(QStringLiteral("The shots’ nicknames could not be reset."), std::current_exception());
        }
    });
}

std::shared_future<void> SessionWorker::scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) {
    Platform::assertMainThread();
    return scanMetadataWith([shots](Database& db, const std::optional<QUrl>& url) {
        return Keelstone::MetadataReader(db, url, shots);
    });
}

std::shared_future<void> SessionWorker::updateSetList(std::int64_t shotID,
                                                      const std::optional<QString>& setList) {
    const std::optional<QString> stored = trimmedSetList(setList);
    return startTask([this, shotID, stored] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The shot could not be moved into its set list."));
        try {
            m_dbQueue->write([&](Database& db) {
                db.execute(QStringLiteral("UPDATE \"shotlist\" SET \"setList\" = ? WHERE \"id\" = ?"),
                           {stored ? DatabaseValue(*stored) : DatabaseValue(), DatabaseValue(shotID)});
            });
        } catch (const std::exception& failure) {
            logger().error("Failed to move shot %ld into its set list: %s", shotID,
                           Platform::describe(failure));
            warnUser(QStringLiteral("The shot could not be moved into its set list."),
                     std::current_exception());
        }
    });
}

std::shared_future<void> SessionWorker::deleteShots(const std::vector<std::int64_t>& ids) {
    logger().info("Deleting %ld shots from the shotlist.", qint64(ids.size()));
    return startTask([this, ids] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The shots could not be deleted."));
        const std::set<std::int64_t> doomed(ids.begin(), ids.end());
        try {
            const ContentViewSelection selection = navigation();
            if (selection.kind == ContentViewSelection::Kind::shot && doomed.count(selection.shotID) != 0) {
                // The nearest shot before the selected one that stays, else the nearest after it.
                const std::vector<Keelstone::Shot> shots = m_dbQueue->read(
                    [](Database& db) { return Keelstone::Shot::all().orderByName().fetchAll(db); });
                const auto selected =
                    std::find_if(shots.begin(), shots.end(),
                                 [&](const Keelstone::Shot& shot) { return shot.id == selection.shotID; });
                const auto stays = [&](const Keelstone::Shot& shot) {
                    return shot.id && doomed.count(*shot.id) == 0;
                };
                std::optional<std::int64_t> next;
                if (selected != shots.end()) {
                    const auto before =
                        std::find_if(std::make_reverse_iterator(selected), shots.rend(), stays);
                    const auto after = std::find_if(selected, shots.end(), stays);
                    if (before != shots.rend()) {
                        next = before->id;
                    } else if (after != shots.end()) {
                        next = after->id;
                    }
                }
                onMain([next](SessionWorker& worker) {
                    worker.setNavigation(
                        next ? ContentViewSelection::shot(*next)
                             : ContentViewSelection::section(ContentViewSelection::Kind::overview));
                });
            }
            m_dbQueue->write([&](Database& db) {
                for (const std::int64_t id : doomed) {
                    Platform::Sql::deleteOne<Keelstone::Shot>(db, id);
                }
            });
        } catch (const std::exception& failure) {
            logger().error("Error deleting shot: %s", Platform::describe(failure));
            warnUser(QStringLiteral("The shots could not be deleted."), std::current_exception());
        }
    });
}

std::shared_future<void> SessionWorker::submitLogs() {
    return startTask([this] {
        try {
            InfluxLogger::shared().logSession(*this);
        } catch (...) {
            // The command reports nothing; a later one tries again.
        }
    });
}

} // namespace Tessery
