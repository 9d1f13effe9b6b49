#pragma once

#include <QDateTime>
#include <cstddef>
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
        folderChosen, // another capture folder was chosen, or the one watched before chosen back
        lostEvents,   // the file-event service lost events
    };

    std::optional<QDateTime> since;
    Cause cause = Cause::opening;

    // The earlier of the two: the one that begins first, its cause kept.
    static std::optional<CatchUpRequest> earlier(const std::optional<CatchUpRequest>& one,
                                                 const std::optional<CatchUpRequest>& other) {
        if (!one || !other) {
            return one ? one : other;
        }
        if (!one->since || (other->since && *one->since <= *other->since)) {
            return one;
        }
        return other;
    }
};

// What a comparison found of the capture folder against the files counted in it.
struct FolderCheck {
    std::size_t counted = 0;
    // None of the counted files is there at its path with its size: it is not the folder
    // they were counted in, and nothing in it is counted.
    bool holdsNone = false;
    // RAW files in it that are not counted.
    std::size_t notCounted = 0;
};

} // namespace Tessery
