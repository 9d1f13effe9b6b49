// Compiled by the house.live_roles test (cmake/CheckAnalysisRefusals.cmake), which expects the
// analysis to refuse each call below that reaches the live loop's own work off the loop,
// or waits for a loop on one, and to accept those made in the loop's role. Not part of
// any target.
#include "app/live/CatchUpRun.h"
#include "app/live/LiveBatchWriter.h"
#include "app/live/LiveCatchUp.h"
#include "app/live/LiveEventLoop.h"
#include "app/live/LiveEventWriter.h"
#include "app/live/LiveFolderPresence.h"
#include "app/live/LivePendingCount.h"
#include "app/live/LiveWriteRetry.h"
#include "app/live/StorageCoordinator.h"
#include "app/live/tests/LiveLoopTesting.h"

namespace {

using namespace Tessery;

// The counts change on the loop only, but for what reaches the count first.
void countOffTheLoop(LivePendingCount& pending) {
    pending.setCatchUp(3, true);
    pending.dropEvents();
    pending.noteWritten({});
    // Accepted: the stream's thread counts what it hands over, any thread a catch-up asked for.
    pending.noteReceived({});
    pending.noteRefused({});
    pending.setCatchingUp(true);
}

// The catch-up's run, the folder's presence and the retry's schedule are the loop's.
void catchUpOffTheLoop(LiveCatchUp& catchUp, LiveFolderPresence& presence, LiveWriteRetry& retry) {
    catchUp.filesToWrite();
    catchUp.ended();
    presence.look();
    retry.due(false);
    // Accepted: asked for and told on any thread.
    catchUp.ask(std::nullopt);
    presence.watchEnded();
    retry.failed();
}

// A batch's writes are the loop's; a test plays it to call them.
void writeOffTheLoop(LiveBatchWriter& writer, LiveEventWriter& events, LiveBatch& batch) {
    writer.write({});
    const QUrl file;
    events.updateShotFolder(batch, file);
    events.updateMetadata(batch, file);
    events.removeFile(batch, file);
    events.updateChangedShots(batch);
}

// Accepted: a watcher's direct calls wait for its loop, off it; in the loop's role, the
// counts' own.
void writeThroughTheLoop(StorageCoordinator& watcher, LiveEventLoop& loop, LivePendingCount& pending) {
    watcher.rescan();
    loop.writeNow({});
    const LiveLoopScope role(LiveLoopTesting::key());
    pending.setCatchUp(0, false);
}

// A loop never waits for a loop: to end, or to write a direct call.
void waitOnTheLoop(StorageCoordinator& watcher, LiveEventLoop& loop) {
    const LiveLoopScope role(LiveLoopTesting::key());
    loop.join();
    watcher.rescan();
    loop.writeNow({});
}

} // namespace
