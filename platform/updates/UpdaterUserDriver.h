#pragma once

#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateFeed.h"

namespace Platform {

// How the updater tells the user what a check found. The updater never downloads or
// runs anything: a newer version is shown with its notes and a way to its page.
class UpdaterUserDriver {
public:
    virtual ~UpdaterUserDriver() = default;
    virtual void showUpdateFound(const UpdateItem& update, const QString& currentVersion) = 0;
    // Only after a check the user asked for.
    virtual void showUpdateNotFound(const QString& currentVersion) = 0;
    // Only after a check the user asked for; automatic checks log their failures.
    virtual void showUpdaterError(const UpdateError& error) = 0;
    // The user asked for a check while one was running; its outcome follows.
    virtual void showCheckInProgress() = 0;
};

} // namespace Platform
