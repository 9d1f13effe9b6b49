#pragma once

#include "foundation/file_stream/FSEvent.h"

#include <QString>
#include <optional>

namespace Tessery {

// The watcher an event is planned for.
struct LiveEventScope {
    QString captureFolderPath; // ends with "/"
    // Whether capture files are written, or only the existence of shot folders.
    bool shotlistUpdates = true;
};

// What one file-system event is to a watcher, decided in one place: what it writes,
// the reads its batch makes ahead for it, the RAW file it keeps waiting, and what it
// settles for a catch-up that runs meanwhile. Made once as the event is received (see
// LiveWork); the batch writer, the read-ahead, the pending count and the catch-up each
// take their part of it, so they cannot disagree.
struct LiveEventPlan {
    enum class Kind {
        // A temporary file (its name begins with "temp"): not even logged.
        skip,
        // The watch of the capture folder itself ended.
        folderLost,
        // The service lost events: the folder is walked again once its batch is written.
        rescan,
        // A folder appeared, went or changed: the existence of a shot's folder.
        shotFolder,
        add,
        // A settings file created, complete when the scan of a new folder found it: added
        // like any file, then its RAW file's metadata is read when it has content.
        addWithSettingsMetadata,
        remove,
        // Added or removed as the file is there or not, then its metadata read.
        rename,
        // Added or removed as the file is there or not (a direct call's, never an event's).
        reconcile,
        metadata,
        // Nothing to write: a file event while shotlist updates are off, or one that
        // changes nothing stored (its attributes).
        none,
    };

    // Plans `event` for the watcher of `scope`.
    static LiveEventPlan of(const Driftwatch::FSEvent& event, const LiveEventScope& scope);

    Kind kind = Kind::none;
    // The reads writing it makes, for its batch to make them ahead: the item's values
    // and the sidecars of the RAW file it tells of (both full paths).
    std::optional<QString> valuesRead;
    std::optional<QString> sidecarsRead;
    // The RAW file it waits as until written, by its path without extension: the RAW
    // file itself, its XMP sidecar or its settings file; none for any other item.
    std::optional<QString> waitingFileKey;
    // What it settles for a catch-up that runs (paths relative to the capture folder):
    // the file whose existence it wrote, the file whose metadata it read, and whether
    // its rescan walks the folder after the catch-up did.
    std::optional<QString> settlesExistence;
    std::optional<QString> settlesMetadata;
    bool settlesRescan = false;
};

} // namespace Tessery
