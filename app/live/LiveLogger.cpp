/*
 * Gives the live writer a single logger, made on first call and shared by later calls.
 */
#include "app/live/LiveLogger.h"

#include "platform/log/Logger.h"

namespace Tessery {

const Platform::Logger& liveLogger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("StorageCoordinator"));
    return instance;
}

} // namespace Tessery
