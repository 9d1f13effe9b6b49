#pragma once

#include "platform/updates/UpdaterUserDriver.h"

#include <QUrl>
#include <functional>

namespace Tessery {

// Tells the user what an update check found through the dialog seam: a newer
// version with its notes and a button that opens its download page in the browser,
// "You're up to date!", the error of a check the user asked for, or that a check is
// already running. Every text is shown as plain text.
class UpdateAlertDriver : public Platform::UpdaterUserDriver {
public:
    // Opens a web page; the desktop's browser by default.
    using OpenURL = std::function<bool(const QUrl&)>;

    explicit UpdateAlertDriver(OpenURL openURL = {});

    void showUpdateFound(const Platform::UpdateItem& update, const QString& currentVersion) override;
    void showUpdateNotFound(const QString& currentVersion) override;
    void showUpdaterError(const Platform::UpdateError& error) override;
    void showCheckInProgress() override;

private:
    OpenURL m_openURL;
};

} // namespace Tessery
