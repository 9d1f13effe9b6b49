#include "app/document/InfluxLogger.h"
#include "app/document/SessionWorker.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/tokens/SessionTokenManager.h"

namespace Tessery {

std::shared_future<void> SessionWorker::indexOutputFolder() {
    Platform::assertMainThread();
    logger().notice("Indexing the output folder.");
    const std::optional<QUrl> url = databaseURL();
    const Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    const InfluxLogger& metrics = InfluxLogger::shared();
    beginWorking();
    return startTask([this, url, &tokenManager, &metrics] {
        // Asked anew: its failure is told again.
        warningPassed(QStringLiteral("The output folder could not be indexed."));
        try {
            m_dbQueue->write([&](Platform::Sql::Database& db) {
                const Keelstone::OutputFolderIndexer indexer(db, forceOutputGeneration(), url);
                withProgress(indexer.progress(), [&](std::shared_ptr<Keelstone::Progress>& progress) {
                    indexer.indexOutputFolder(db, tokenManager, progress);
                });
            });
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            logger().error("Error indexing output folder: %s", Platform::describe(failure));
            endWorkingOnMain();
            warnUser(QStringLiteral("The output folder could not be indexed."), failure);
            return;
        }
        // The index has committed: the sheet closes now, and the metrics post (which may
        // wait minutes on a server that does not answer) follows on its own.
        onMain([](SessionWorker& worker) {
            Platform::assertMainThread();
            worker.endWorking();
        });
        try {
            metrics.logSession(*this);
        } catch (...) {
            // The index stays committed; forcing the outputs waits for an indexing whose
            // metrics are posted too.
            logger().error("Error indexing output folder: %s", Platform::describe(std::current_exception()));
            return;
        }
        onMain([](SessionWorker& worker) {
            Platform::assertMainThread();
            worker.setForceOutputGeneration(false);
        });
    });
}

} // namespace Tessery
