#pragma once

#include "foundation/file_stream/FSEvent.h"

#include <QUrl>
#include <utility>

namespace Tessery {

// One write of the live writer's batches: a live event (dispatched as the watcher
// handles it), or a file a comparison of the folder found to add, remove or read again,
// or a cached shot folder whose existence a rescan looks at again; or a file renamed,
// added when it is there and removed when not.
struct LiveWork {
    enum class Kind { event, add, remove, readAgain, shotFolder, renamed };

    Kind kind = Kind::event;
    // The event; for the other kinds, only its URL.
    Driftwatch::FSEvent event;

    static LiveWork of(Driftwatch::FSEvent event) { return {Kind::event, std::move(event)}; }
    static LiveWork file(Kind kind, QUrl url) { return {kind, {std::move(url), {}, 0}}; }
};

} // namespace Tessery
