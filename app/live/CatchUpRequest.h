#pragma once

#include <QDateTime>
#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    // The files that tell whether the folder is the one they were counted in: those stored
    // up to this id (a folder found holding none of them counts nothing, and files counted
    // as they arrived there since are no evidence); without it, those stored when the
    // comparison begins.
    std::optional<std::int64_t> countedUpTo;
    // The folder at the path is not known to be the one the files were counted in (its
    // watch ended, and a folder is at its path again): the files that arrive in it wait
    // for the comparison, and are counted only if it holds the files counted before.
    bool inDoubt = false;

    // The earlier of the two: the one that begins first, its cause kept.
    static std::optional<CatchUpRequest> earlier(const std::optional<CatchUpRequest>& one,
                                                 const std::optional<CatchUpRequest>& other) {
        if (!one || !other) {
            return one ? one : other;
        }
        std::optional<CatchUpRequest> first =
            !one->since || (other->since && *one->since <= *other->since) ? one : other;
        // The stricter evidence of the two.
        first->countedUpTo = fewer(one->countedUpTo, other->countedUpTo);
        first->inDoubt = one->inDoubt || other->inDoubt;
        return first;
    }
    static std::optional<std::int64_t> fewer(std::optional<std::int64_t> one,
                                             std::optional<std::int64_t> other) {
        if (!one || !other) {
            return one ? one : other;
        }
        return std::min(*one, *other);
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
    // Counted files it was looked in for and does not hold at their paths; 0 when it
    // holds none of them.
    std::size_t missing = 0;
    // The files it was compared with: those stored up to this id.
    std::int64_t countedUpTo = 0;
    // Whether the files that arrive in it are counted as they come: not when it holds none
    // of the counted files and was in doubt (see CatchUpRequest::inDoubt), for then
    // nothing of it is counted, what it held nor what arrived since it was at the path.
    bool arrivalsCounted = true;
    // What its disk says of it against the folder the files were last found in this session.
    enum class Disk : std::uint8_t {
        unknown,
        // The same folder on the same disk.
        countedIn,
        // Another disk or card, or another folder of that disk.
        another,
    };
    Disk disk = Disk::unknown;
    // It holds counted files, but is not proven the folder they were counted in (another
    // disk or folder at its path, or a disk whose identity cannot be trusted): `holdsNone`
    // is set, and the files it would add and the counted ones it would read again wait
    // for the user's word.
    bool notProven = false;
    bool identityUnknown = false;
    std::size_t wouldAdd = 0;
    std::size_t wouldChange = 0;
};

} // namespace Tessery
