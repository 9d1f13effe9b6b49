#pragma once

#include "platform/sql/TransactionObserver.h"

#include <functional>

namespace Tessery {

// Observes the commits of one connection of a document's database: every worker adds
// one to each of its connections. After a commit that changed what the file holds it
// calls `edited`, on the connection's queue. Commits that changed only temporary tables
// (not part of the file) or only the sidebar's expanded groups tell nothing.
class DocumentObserver : public Platform::Sql::TransactionObserver {
public:
    explicit DocumentObserver(std::function<void()> edited);

    // Whether a commit that changed `changedTables` is an edit of the file.
    static bool changesTheFile(const Platform::Sql::TableSet& changedTables);

    void databaseDidCommit(Platform::Sql::Database& db,
                           const Platform::Sql::TableSet& changedTables) override;

private:
    std::function<void()> m_edited;
};

} // namespace Tessery
