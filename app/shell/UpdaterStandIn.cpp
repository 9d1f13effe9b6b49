/*
 * Registers the beta default as off, and completes each requested check at once by stamping the
 * UTC time and signalling that it finished.
 */
#include "app/shell/UpdaterStandIn.h"

#include "platform/defaults/UserDefaults.h"

namespace Tessery {

UpdaterDelegate::UpdaterDelegate(Platform::UserDefaults& defaults) {
    defaults.registerDefaults({{QStringLiteral("TessIncludeBetas"), false}});
}

void AppUpdater::checkForUpdates(QObject*) {
    lastUpdateCheckDate = QDateTime::currentDateTimeUtc();
    emit updateCheckFinished();
}

} // namespace Tessery
