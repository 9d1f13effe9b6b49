#pragma once

#include "app/live/LiveEventPlan.h"
#include "foundation/file_stream/FSEvent.h"

#include <QUrl>
#include <utility>

namespace Tessery {

// One write of the live writer's batches, with its plan: a live event, planned once as it
// is received; or a file a comparison of the folder found to add, remove or read again,
// a cached shot folder whose existence a rescan looks at again, or a file a direct call
// names, each planned as what it is to write.
struct LiveWork {
    // What it writes, the reads its batch makes ahead and what it settles (see
    // LiveEventPlan).
    LiveEventPlan plan;
    // The event; for the other items, only its URL.
    Driftwatch::FSEvent event;
    // A live event: logged as it is written, and what it settles is told to the catch-up
    // and the folder's presence once its batch is written.
    bool live = false;

    static LiveWork of(Driftwatch::FSEvent event, const LiveEventScope& scope) {
        LiveEventPlan plan = LiveEventPlan::of(event, scope);
        return {std::move(plan), std::move(event), true};
    }
    static LiveWork file(LiveEventPlan::Kind kind, QUrl url) {
        LiveEventPlan plan;
        plan.kind = kind;
        return {std::move(plan), {std::move(url), {}, 0}, false};
    }
};

} // namespace Tessery
