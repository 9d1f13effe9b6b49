#pragma once

#include <QDateTime>
#include <optional>

namespace Tessery {

// A catch-up asked for: the files changed since `since` have their metadata read again;
// without it every file is compared.
struct CatchUpRequest {
    // What the catch-up makes up for, as its log line says.
    enum class Cause {
        opening,      // the document was closed
        reverting,    // the document was read again from its file
        monitoringOn, // monitoring was off
        failedWrites, // files could not be recorded
        watchResumed, // the folder was watched again after a gap (put back, its disk back)
    };

    std::optional<QDateTime> since;
    Cause cause = Cause::opening;
};

} // namespace Tessery
