/*
 * Gives the worker's logger, made once on first use and shared by every later call.
 */
#include "app/document/worker/WorkerLog.h"

#include "platform/log/Logger.h"

namespace Tessery {

const Platform::Logger& workerLog() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("SessionWorker"));
    return instance;
}

} // namespace Tessery
