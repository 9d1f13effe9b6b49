#pragma once

#include "platform/sql/TransactionObserver.h"

#include <QPointer>

namespace Platform {
class DocumentController;
}
namespace Platform::Sql {
class Database;
}

namespace Tessery {

class SessionWorker;

// Marks a document edited after each commit of its database. One per process, made on
// first use; every worker registers each of its connections. The document marked is
// the one whose worker committed, found among the documents of the shared document
// controller on the main thread, whichever document is in front.
class DocumentObserver {
public:
    static DocumentObserver& shared();

    // Observes the commits of `db`, a connection of `worker`. Call on the connection's queue.
    void observe(Platform::Sql::Database& db, QPointer<SessionWorker> worker);

    // After a commit of `worker`'s database that changed `changedTables`: later, on
    // the main thread, the document holding that worker is marked edited. Commits that
    // changed only temporary tables (not part of the file) or only the sidebar's
    // expanded groups mark nothing.
    void databaseDidCommit(QPointer<SessionWorker> worker, const Platform::Sql::TableSet& changedTables);

private:
    DocumentObserver() = default;
};

} // namespace Tessery
