#pragma once

#include "app/live/CaptureFolderComparison.h"
#include "app/live/LiveEventPlan.h"
#include "app/live/LiveLoopRole.h"

#include <QSet>
#include <QString>
#include <cstddef>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace Tessery {

// One catch-up of a watcher (see StorageCoordinator::catchUp()): a task compares the
// folder while the event loop goes on; the loop then takes the comparison in and
// writes its files a batch at a time, leaving out every file a live event settled
// meanwhile, as the live view is the newer one. The loop's (liveLoop), but for the task,
// which hands over only its comparison.
class CatchUpRun {
public:
    // A file to add or read again (`kind` add or metadata).
    struct File {
        LiveEventPlan::Kind kind;
        QString path; // relative to the capture folder
    };
    // The comparison, or nullopt when it gave up (monitoring stopped).
    using Compare = std::function<std::optional<CaptureFolderComparison>()>;

    // Runs `compare` on a task of its own, which then calls `compared` (to wake the loop).
    CatchUpRun(Compare compare, std::function<void()> compared);
    // Waits for the task.
    ~CatchUpRun();
    CatchUpRun(const CatchUpRun&) = delete;
    CatchUpRun& operator=(const CatchUpRun&) = delete;

    // Called on the task once the folder is compared, before what it found is told or any
    // of it written (`compare` calls comparedForTesting()); tests hold it to act while the
    // comparison waits. Set it before the catch-up is asked for and clear it afterwards.
    static void setComparedHookForTesting(std::function<void()> hook);
    static void comparedForTesting();

    enum class State { comparing, gaveUp, compared, writing };
    // Takes the comparison in once the task has made it (its files less those already
    // settled): `compared` that once, `writing` from then on.
    State takeComparison() REQUIRES(liveLoop);
    bool isWriting() const REQUIRES(liveLoop) { return m_writing; }
    // How many files of each kind were taken in.
    std::size_t count(LiveEventPlan::Kind kind) const REQUIRES(liveLoop);
    // The next files to write, at most `most`, less those left out meanwhile; and once
    // a batch wrote the first `count` of them, the rest are taken again next time.
    std::vector<File> take(std::size_t most) REQUIRES(liveLoop);
    void written(std::size_t count) REQUIRES(liveLoop);
    // The files not yet written, counting those that will be left out.
    std::size_t remaining() const REQUIRES(liveLoop) { return m_files.size() - m_next; }
    // Whether the comparison left the folder, or part of it, unseen, or changed nothing
    // as the folder held none of the stored files: what changed there is still owed.
    bool leftUnseen() const REQUIRES(liveLoop) { return m_leftUnseen || m_folderLost; }
    // The watch of the folder ended while it ran: what it found may not be there, and what
    // changed there stays owed to the watch of the folder back.
    void noteFolderLost() REQUIRES(liveLoop) { m_folderLost = true; }

    // A live event created, removed or renamed the file at `path`.
    void noteExistenceSettled(const QString& path) REQUIRES(liveLoop) { m_existenceSettled.insert(path); }
    // A live event read the metadata of the file at `path`.
    void noteMetadataRead(const QString& path) REQUIRES(liveLoop) { m_metadataRead.insert(path); }
    // A rescan after lost events walked the folder after this catch-up did: its adds and
    // removes stand instead of the catch-up's.
    void noteRescan() REQUIRES(liveLoop) { m_rescanned = true; }

private:
    // Whether a live event made the catch-up's view of the file stale, or wrote what the
    // catch-up would write again.
    bool leavesOut(const File& file) const REQUIRES(liveLoop);

    // The task's comparison, handed to the loop.
    std::promise<std::optional<CaptureFolderComparison>> m_promise;
    std::future<std::optional<CaptureFolderComparison>>
        m_comparison GUARDED_BY(liveLoop) = m_promise.get_future();
    bool m_writing GUARDED_BY(liveLoop) = false;
    bool m_leftUnseen GUARDED_BY(liveLoop) = false;
    bool m_folderLost GUARDED_BY(liveLoop) = false;
    std::vector<File> m_files GUARDED_BY(liveLoop); // added, read again
    std::size_t m_next GUARDED_BY(liveLoop) = 0;
    // Where the files last taken are, and where the look for them ended.
    std::vector<std::size_t> m_taken GUARDED_BY(liveLoop);
    std::size_t m_takenEnd GUARDED_BY(liveLoop) = 0;
    QSet<QString> m_existenceSettled GUARDED_BY(liveLoop);
    QSet<QString> m_metadataRead GUARDED_BY(liveLoop);
    bool m_rescanned GUARDED_BY(liveLoop) = false;
    std::thread m_task; // last: it starts once the rest is there
};

} // namespace Tessery
