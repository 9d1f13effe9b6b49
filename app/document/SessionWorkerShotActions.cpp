#include "app/document/InfluxLogger.h"
#include "app/document/SessionWorker.h"

namespace Tessery {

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
