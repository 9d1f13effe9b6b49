#include "app/document/DocumentObserver.h"

#include "app/document/SessionWorker.h"
#include "app/document/ShotlistDocument.h"
#include "platform/concurrency/MainThread.h"
#include "platform/documents/DocumentController.h"
#include "platform/sql/Database.h"

#include <algorithm>
#include <memory>

namespace Tessery {

namespace {

// The shot-folder cache lives in a temporary table: never saved, so never an edit. The
// sidebar's expanded groups are saved with the document, but opening or closing a
// group is browsing, not an edit of its own. (A new group's row also counts up its
// table's sequence; a table that changes along with it names itself.)
bool changesTheFile(const Platform::Sql::TableSet& changedTables) {
    static const QSet<QString> notEdits{QStringLiteral("shoturl"), QStringLiteral("sidebargroupstate"),
                                        QStringLiteral("sqlite_sequence")};
    return std::any_of(changedTables.begin(), changedTables.end(),
                       [](const QString& table) { return !notEdits.contains(table); });
}

class ConnectionObserver : public Platform::Sql::TransactionObserver {
public:
    explicit ConnectionObserver(QPointer<SessionWorker> worker)
        : m_worker(std::move(worker)) {}

    void databaseDidCommit(Platform::Sql::Database&, const Platform::Sql::TableSet& changedTables) override {
        DocumentObserver::shared().databaseDidCommit(m_worker, changedTables);
    }

private:
    QPointer<SessionWorker> m_worker;
};

} // namespace

DocumentObserver& DocumentObserver::shared() {
    static DocumentObserver observer;
    return observer;
}

void DocumentObserver::observe(Platform::Sql::Database& db, QPointer<SessionWorker> worker) {
    db.addTransactionObserver(std::make_shared<ConnectionObserver>(std::move(worker)));
}

void DocumentObserver::databaseDidCommit(QPointer<SessionWorker> worker,
                                         const Platform::Sql::TableSet& changedTables) {
    if (!changesTheFile(changedTables)) {
        return;
    }
    Platform::runOnMain([worker] {
        if (!worker) {
            return;
        }
        for (Platform::Document* document : Platform::DocumentController::shared().documents()) {
            const auto* shotlist = qobject_cast<ShotlistDocument*>(document);
            if (shotlist != nullptr && shotlist->worker().get() == worker.data()) {
                document->updateChangeCount(Platform::ChangeKind::done);
                return;
            }
        }
    });
}

} // namespace Tessery
