#include "session_core/indexing/ShotMatcherCache.h"

#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"

namespace Keelstone {

namespace {

using Platform::Sql::Database;
using Platform::Sql::RowChange;
using Platform::Sql::TableSet;

// The shot columns a capture expression renders or the name order reads.
const QStringList& matchedColumns() {
    static const QStringList columns{Shot::Columns::name, Shot::Columns::nickname, Shot::Columns::setList};
    return columns;
}

bool changesMatching(const Database& db, const TableSet& tables) {
    if (tables.contains(MatchingPattern::databaseTableName.toLower())) {
        return true;
    }
    const QString shots = Shot::databaseTableName.toLower();
    if (!tables.contains(shots)) {
        return false;
    }
    const Platform::Sql::RowChanges& rows = db.committedRowChanges();
    if (!rows.complete) {
        return true;
    }
    bool seen = false;
    for (const RowChange& change : rows.changes) {
        if (change.table != shots) {
            continue;
        }
        seen = true;
        if (change.kind != RowChange::Kind::update || change.rowID != change.oldRowID) {
            return true;
        }
        for (const QString& column : matchedColumns()) {
            if (change.valueBefore(column) != change.valueAfter(column)) {
                return true;
            }
        }
    }
    // Written without a row recorded: a schema change, or a statement that touched no row.
    return !seen;
}

} // namespace

// Shared with the connection, which may call it after the cache has gone and before
// the task that removes it has run.
class ShotMatcherCache::Observer final : public Platform::Sql::TransactionObserver {
public:
    void databaseDidCommit(Database& db, const TableSet& changedTables) override {
        if (changesMatching(db, changedTables)) {
            stale = true;
        }
    }
    void databaseDidRollback(Database&) override { stale = true; }

    bool stale = true;
};

ShotMatcherCache::ShotMatcherCache(Platform::Sql::DatabaseQueue& queue, Quillmark::TokenManager& tokenManager,
                                   std::optional<QString> documentName)
    : m_core(queue.core())
    , m_tokenManager(tokenManager)
    , m_documentName(std::move(documentName)) {}

ShotMatcherCache::~ShotMatcherCache() {
    if (!m_observer) {
        return;
    }
    m_core->queue->async([core = m_core, observerID = m_observerID, followerID = m_followerID] {
        if (!core->db) {
            return;
        }
        core->db->removeTransactionObserver(observerID);
        try {
            core->db->unfollowRowChanges(followerID);
        } catch (const std::exception&) {
            // The table is gone; so are its followers' recordings.
        }
    });
}

const ShotMatcher& ShotMatcherCache::matcher(Database& db) {
    if (!m_observer) {
        // Followed before the first read: no commit after it goes unseen.
        m_followerID = db.followRowChanges({Shot::databaseTableName, matchedColumns()});
        m_observer = std::make_shared<Observer>();
        m_observerID = db.addTransactionObserver(m_observer);
    }
    if (!m_matcher || m_observer->stale) {
        m_matcher.reset();
        m_observer->stale = false;
        m_matcher.emplace(db, m_tokenManager, m_documentName);
    }
    return *m_matcher;
}

void ShotMatcherCache::reset() {
    m_matcher.reset();
}

} // namespace Keelstone
