/*
 * Tests FileEventStream against real changes in a temporary folder, each test creating a stream
 * whose callback feeds a Recorder that keeps every delivery as one batch. The fixture gives each
 * test a folder, a serial dispatch queue and the Recorder, and helpers create a stream, or create
 * and start one, on that folder. Tests make a change on disk, block in Recorder::waitFor until the
 * expected path and flags arrive, then check order, flags, ids, watch counts or the stream's
 * lifecycle. Cases that need a lowered watch limit or a private mount run a disabled
 * FileEventStreamChild test in a forked and re-executed copy of this program, inside a fresh
 * namespace.
 */
#include "platform/concurrency/SerialQueue.h"
#include "platform/file_events/FileEventStream.h"
#include "platform/log/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace Platform;
using namespace Platform::FileEventFlag;
using namespace std::chrono_literals;

// useCFTypes makes paths arrive as a QStringList (WithoutTextPathsThePathsArriveAsBytes checks the
// byte form without it), and fileEvents asks for one event per item rather than per changed folder
// (WithoutFileEventsTheChangedFolderIsReported checks the other case).
constexpr FileEventFlags standardFlags = FileEventCreateFlag::useCFTypes | FileEventCreateFlag::fileEvents;

// One entry of a delivery; the defaulted equality lets whole events be compared.
struct Event {
    QString path;
    FileEventFlags flags = 0;
    FileEventId id = 0;
    bool operator==(const Event&) const = default;
};

// Collects the deliveries of one stream, as the callback sees them.
class Recorder {
public:
    // Matches the callback type passed to create; info is the context's info, set to the Recorder
    // by every stream in these tests that delivers. Each of the count entries is read from
    // whichever alternative the paths variant holds, with byte paths decoded by QFile::decodeName,
    // and the entries go to add as one batch, so deliveryCount counts callback calls, not events.
    static void callback(const FileEventStream*, void* info, std::size_t count, const FileEventPaths& paths,
                         const FileEventFlags* flags, const FileEventId* ids) {
        auto* recorder = static_cast<Recorder*>(info);
        std::vector<Event> delivery;
        for (std::size_t i = 0; i < count; ++i) {
            QString path = std::holds_alternative<QStringList>(paths)
                               ? std::get<QStringList>(paths).at(qsizetype(i))
                               : QFile::decodeName(std::get<std::vector<QByteArray>>(paths).at(i));
            delivery.push_back({path, flags[i], ids[i]});
        }
        recorder->add(std::move(delivery), std::holds_alternative<std::vector<QByteArray>>(paths));
    }

    // The hook runs before the lock is taken, so a hook that sleeps or destroys the stream does
    // not block readers of the Recorder meanwhile. Both booleans only ever go from true to false:
    // one delivery off the queue, or one with text paths, clears them for good.
    void add(std::vector<Event> delivery, bool bytePaths) {
        if (onDelivery) {
            onDelivery();
        }
        {
            std::lock_guard lock(m_mutex);
            // A null queue counts as off the queue.
            m_onQueue = m_onQueue && queue && queue->isCurrent();
            m_bytePaths = m_bytePaths && bytePaths;
            m_deliveries.push_back(std::move(delivery));
        }
        // Notified after the lock is released, so a woken waitFor can take the mutex at once and
        // re-run its predicate.
        m_changed.notify_all();
    }

    // Flattens all batches in delivery order, so index order is the order the callback saw.
    std::vector<Event> events() const {
        std::lock_guard lock(m_mutex);
        std::vector<Event> all;
        for (const auto& delivery : m_deliveries) {
            all.insert(all.end(), delivery.begin(), delivery.end());
        }
        return all;
    }

    // One per callback call, not per event.
    std::size_t deliveryCount() const {
        std::lock_guard lock(m_mutex);
        return m_deliveries.size();
    }

    bool allBytePaths() const {
        std::lock_guard lock(m_mutex);
        return m_bytePaths;
    }

    bool allOnQueue() const {
        std::lock_guard lock(m_mutex);
        return m_onQueue;
    }

    // Waits (generously) until an event for `path` carries every bit of `flags`.
    bool waitFor(const QString& path, FileEventFlags flags) {
        std::unique_lock lock(m_mutex);
        // The predicate scans every delivery so far, so an event that came before the call also
        // satisfies it; the result is false only when 20 seconds pass without a match. A flags
        // value of none matches any event at the path.
        return m_changed.wait_for(lock, 20s, [&] {
            for (const auto& delivery : m_deliveries) {
                for (const Event& event : delivery) {
                    if (event.path == path && (event.flags & flags) == flags) {
                        return true;
                    }
                }
            }
            return false;
        });
    }

    // Set by SetUp to the fixture's queue; add checks isCurrent on it for each delivery.
    SerialQueue* queue = nullptr;
    // Optional hook, called at the start of every delivery on the delivering thread.
    std::function<void()> onDelivery;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<Event>> m_deliveries;
    // Start true so that "all deliveries" holds while there are none.
    bool m_onQueue = true;
    bool m_bytePaths = true;
};

class FileEventStreamTest : public ::testing::Test {
protected:
    // The ASSERT aborts setup, and gtest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // A child started by inIsolatedChild() works in its parent test's folder.
        const QString parentRoot = qEnvironmentVariable("TESSERY_FILE_EVENTS_CHILD_ROOT");
        // cleanPath normalises the temporary folder's path, which is the form events are compared
        // against through path().
        root = parentRoot.isEmpty() ? QDir::cleanPath(m_folder.path()) : parentRoot;
        recorder.queue = &queue;
    }

    // Creates without starting, with no history (fileEventIdSinceNow) and zero latency; an empty
    // list means the fixture's root. The returned stream may be null, which callers assert
    // against.
    std::unique_ptr<FileEventStream> makeStream(FileEventFlags flags = standardFlags,
                                                QStringList paths = {}) {
        FileEventStreamContext context;
        context.info = &recorder;
        return FileEventStream::create(&Recorder::callback, &context,
                                       paths.isEmpty() ? QStringList{root} : paths, fileEventIdSinceNow, 0,
                                       flags);
    }

    // A null stream is returned as it is; otherwise the queue is set before start, as
    // StartNeedsAQueue requires.
    std::unique_ptr<FileEventStream> startStream(FileEventFlags flags = standardFlags) {
        auto stream = makeStream(flags);
        if (stream) {
            stream->setDispatchQueue(&queue);
            stream->start();
        }
        return stream;
    }

    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    // An ASSERT failure here returns only from this helper, not from the calling test. Opening for
    // writing creates or truncates the file, and the QFile destructor closes it at the end of
    // scope.
    static void writeFile(const QString& path, const QByteArray& contents = "data") {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // The events for paths other than the noise a test does not look at.
    std::vector<Event> eventsWithout(FileEventFlags unwanted) const {
        // Keeps an event only when its flags share no bit with unwanted.
        std::vector<Event> result;
        for (const Event& event : recorder.events()) {
            if (!(event.flags & unwanted)) {
                result.push_back(event);
            }
        }
        return result;
    }

    // Removed with the fixture; a child process reuses its parent's folder through the environment
    // variable instead.
    QTemporaryDir m_folder;
    QString root;
    SerialQueue queue{QStringLiteral("test.fileevents")};
    Recorder recorder;
};

// Each case expects a null stream, a reason containing its substring and exactly one Error entry
// in the log; the LogCapture is built inside the loop so entries do not carry over between cases.
TEST_F(FileEventStreamTest, CreationFailsWithAReasonForBadPaths) {
    struct Case {
        const char* name;
        QString path;
        const char* reason;
    };
    // The file must exist so that the "file" case fails for not being a folder rather than for
    // being missing.
    writeFile(path("plain.txt"));
    const std::vector<Case> cases = {
        {"missing folder", path("missing"), "does not exist"},
        {"file", path("plain.txt"), "is not a folder"},
        {"empty path", QString(), "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(QStringLiteral("Platform"));
        QString reason;
        FileEventStreamContext context;
        auto stream = FileEventStream::create(&Recorder::callback, &context, {c.path}, fileEventIdSinceNow, 0,
                                              standardFlags, &reason);
        EXPECT_EQ(stream, nullptr);
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries().front().level, LogLevel::Error);
    }
}

// Passing 0 instead of fileEventIdSinceNow asks for past events, which creation is expected to
// refuse with a non-empty reason.
TEST_F(FileEventStreamTest, CreationRefusesHistory) {
    QString reason;
    auto stream = FileEventStream::create(&Recorder::callback, nullptr, {root}, 0, 0, standardFlags, &reason);
    EXPECT_EQ(stream, nullptr);
    EXPECT_FALSE(reason.isEmpty());
}

// start is false without a queue, true once one is set, true again on a stream already started,
// and false after invalidate.
TEST_F(FileEventStreamTest, StartNeedsAQueue) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->start());
    stream->setDispatchQueue(&queue);
    EXPECT_TRUE(stream->start());
    EXPECT_TRUE(stream->start());
    stream->invalidate();
    EXPECT_FALSE(stream->start());
}

// Each step waits for its own event before the next, so the steps cannot be merged. The expected
// list reads: writing gives created then modified, chmod gives inode-meta and xattr bits together,
// the rename gives two renamed events, old path first, and the removal gives removed at the new
// name.
TEST_F(FileEventStreamTest, ReportsEachChangeOfAFileInOrderOnTheQueue) {
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    writeFile(path("a.raw"), "first");
    ASSERT_TRUE(recorder.waitFor(path("a.raw"), itemModified));
    ASSERT_EQ(::chmod(QFile::encodeName(path("a.raw")).constData(), 0600), 0);
    ASSERT_TRUE(recorder.waitFor(path("a.raw"), itemInodeMetaMod));
    ASSERT_TRUE(QFile::rename(path("a.raw"), path("b.raw")));
    ASSERT_TRUE(recorder.waitFor(path("b.raw"), itemRenamed));
    ASSERT_TRUE(QFile::remove(path("b.raw")));
    ASSERT_TRUE(recorder.waitFor(path("b.raw"), itemRemoved));

    const std::vector<Event> events = recorder.events();
    std::vector<std::pair<QString, FileEventFlags>> seen;
    for (const Event& event : events) {
        seen.emplace_back(event.path, event.flags);
    }
    const std::vector<std::pair<QString, FileEventFlags>> expected = {
        {path("a.raw"), itemCreated | itemIsFile},
        {path("a.raw"), itemModified | itemIsFile},
        {path("a.raw"), itemInodeMetaMod | itemXattrMod | itemIsFile},
        {path("a.raw"), itemRenamed | itemIsFile},
        {path("b.raw"), itemRenamed | itemIsFile},
        {path("b.raw"), itemRemoved | itemIsFile},
    };
    EXPECT_EQ(seen, expected);
    // Ids must rise strictly across the whole sequence, not only within one delivery.
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_GT(events[i].id, events[i - 1].id);
    }
    EXPECT_TRUE(recorder.allOnQueue());
}

// Unbuffered makes each of the 50 writes of 4096 bytes (204800 in all) reach the file separately,
// yet exactly one modified event is expected for big.raw.
TEST_F(FileEventStreamTest, ManyWritesToOneFileAreOneModification) {
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    {
        QFile file(path("big.raw"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(file.write(QByteArray(4096, 'x')), 4096);
        }
    }
    // Events come in order, so once marker's modified event is seen every event for big.raw before
    // it has already been recorded.
    writeFile(path("marker"));
    ASSERT_TRUE(recorder.waitFor(path("marker"), itemModified));
    int modifications = 0;
    for (const Event& event : recorder.events()) {
        modifications += event.path == path("big.raw") && (event.flags & itemModified) ? 1 : 0;
    }
    EXPECT_EQ(modifications, 1);
}

// The stream must add three watches (shot, shot/a, shot/a/b) and find by scanning the items made
// before their folder's watch existed, reporting each item once and each folder before its
// contents.
TEST_F(FileEventStreamTest, NewNestedFoldersAreWatchedAndScanned) {
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    const std::size_t before = stream->watchCount();
    // Made as fast as possible: the deeper items exist before their folder is watched.
    ASSERT_TRUE(QDir().mkpath(path("shot/a/b")));
    writeFile(path("shot/a/b/one.raw"));
    writeFile(path("shot/a/two.raw"));
    ASSERT_TRUE(recorder.waitFor(path("shot/a/b/one.raw"), itemCreated | itemIsFile));
    ASSERT_TRUE(recorder.waitFor(path("shot/a/two.raw"), itemCreated | itemIsFile));
    // A later file deep down proves the watch of the deepest folder.
    writeFile(path("shot/a/b/three.raw"));
    ASSERT_TRUE(recorder.waitFor(path("shot/a/b/three.raw"), itemModified));
    EXPECT_EQ(stream->watchCount(), before + 3);

    std::vector<QString> created;
    for (const Event& event : recorder.events()) {
        if (event.flags & itemCreated) {
            created.push_back(event.path);
        }
    }
    // Each item once, and every folder before what it holds.
    const std::vector<QString> folders = {path("shot"), path("shot/a"), path("shot/a/b")};
    for (const QString& item : {path("shot"), path("shot/a"), path("shot/a/b"), path("shot/a/b/one.raw"),
                                path("shot/a/two.raw"), path("shot/a/b/three.raw")}) {
        EXPECT_EQ(std::count(created.begin(), created.end(), item), 1) << item.toStdString();
    }
    // Comparing the iterators compares positions in the created list; an item absent from it sits
    // at end.
    auto position = [&](const QString& item) { return std::find(created.begin(), created.end(), item); };
    EXPECT_LT(position(path("shot")), position(path("shot/a")));
    EXPECT_LT(position(path("shot/a")), position(path("shot/a/b")));
    EXPECT_LT(position(path("shot/a/b")), position(path("shot/a/b/one.raw")));
    // itemIsDir must be set exactly on the three folders and on nothing else.
    for (const Event& event : recorder.events()) {
        const bool isFolder = std::find(folders.begin(), folders.end(), event.path) != folders.end();
        EXPECT_EQ(bool(event.flags & itemIsDir), isFolder) << event.path.toStdString();
    }
}

// The rename must come first as two renamed folder events, old name then new, and the later file
// under the moved folder must be reported only by its new path, never under old/.
TEST_F(FileEventStreamTest, ARenamedFolderReportsLaterChangesUnderItsNewName) {
    ASSERT_TRUE(QDir().mkpath(path("old/inner")));
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(QDir().rename(path("old"), path("new")));
    writeFile(path("new/inner/file.raw"));
    ASSERT_TRUE(recorder.waitFor(path("new/inner/file.raw"), itemModified));
    const std::vector<Event> events = recorder.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].path, path("old"));
    EXPECT_EQ(events[0].flags, itemRenamed | itemIsDir);
    EXPECT_EQ(events[1].path, path("new"));
    EXPECT_EQ(events[1].flags, itemRenamed | itemIsDir);
    for (const Event& event : events) {
        EXPECT_FALSE(event.path.startsWith(path("old/"))) << event.path.toStdString();
    }
}

// A folder moved in from outside the root is expected as a renamed folder whose contents arrive as
// created by a scan; one moved out is reported renamed at its old path and then ignored.
TEST_F(FileEventStreamTest, AFolderMovedInIsScannedAndOneMovedOutIsDropped) {
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkpath(outside.path() + QStringLiteral("/incoming/sub")));
    writeFile(outside.path() + QStringLiteral("/incoming/sub/file.raw"));
    ASSERT_TRUE(QDir().mkpath(path("leaving")));
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    const std::size_t before = stream->watchCount();

    ASSERT_TRUE(QDir().rename(outside.path() + QStringLiteral("/incoming"), path("incoming")));
    ASSERT_TRUE(recorder.waitFor(path("incoming/sub/file.raw"), itemCreated | itemIsFile));
    EXPECT_TRUE(recorder.waitFor(path("incoming"), itemRenamed | itemIsDir));
    EXPECT_TRUE(recorder.waitFor(path("incoming/sub"), itemCreated | itemIsDir));

    ASSERT_TRUE(QDir().rename(path("leaving"), outside.path() + QStringLiteral("/left")));
    ASSERT_TRUE(recorder.waitFor(path("leaving"), itemRenamed | itemIsDir));
    // This file is written in the moved-out folder; the marker after it bounds when any event for
    // it would have arrived.
    writeFile(outside.path() + QStringLiteral("/left/unseen.raw"));
    writeFile(path("marker"));
    ASSERT_TRUE(recorder.waitFor(path("marker"), itemModified));
    for (const Event& event : recorder.events()) {
        EXPECT_FALSE(event.path.contains(QLatin1String("unseen"))) << event.path.toStdString();
    }
    // Two watches gained (incoming, incoming/sub) and one lost (leaving).
    EXPECT_EQ(stream->watchCount(), before + 2 - 1);
}

TEST_F(FileEventStreamTest, ARemovedFolderLosesItsWatchAndTheStreamGoesOn) {
    ASSERT_TRUE(QDir().mkpath(path("gone/deeper")));
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    // The root, gone and gone/deeper.
    EXPECT_EQ(stream->watchCount(), 3u);
    ASSERT_TRUE(QDir(path("gone")).removeRecursively());
    ASSERT_TRUE(recorder.waitFor(path("gone"), itemRemoved | itemIsDir));
    writeFile(path("after.raw"));
    ASSERT_TRUE(recorder.waitFor(path("after.raw"), itemModified));
    EXPECT_EQ(stream->watchCount(), 1u);
    // waitFor scans every delivery, so this passes whether the deeper folder's removal came before
    // or after after.raw.
    EXPECT_TRUE(recorder.waitFor(path("gone/deeper"), itemRemoved | itemIsDir));
}

// With watchRoot, removing the root itself is reported for the root's path with rootChanged, and
// no watch remains.
TEST_F(FileEventStreamTest, RemovingTheWatchedFolderIsReportedForItsPath) {
    auto stream = startStream(standardFlags | FileEventCreateFlag::watchRoot);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(recorder.waitFor(root, itemRemoved | itemIsDir | rootChanged));
    EXPECT_EQ(stream->watchCount(), 0u);
}

// Whatever takes the watched folder's path later is another folder: the stream says its
// watch ended, once, whether or not it was asked to watch its roots, and has ended.
TEST_F(FileEventStreamTest, AWatchedFolderRemovedOrMovedAwayEndsTheStream) {
    // Runs all four combinations of watchRoot and moved, each in its own folder name such as
    // "moved root", so events of earlier iterations, still held by the shared Recorder, cannot
    // match this one's paths. Each stream is destroyed at the end of its iteration.
    for (const bool watchRoot : {false, true}) {
        for (const bool moved : {false, true}) {
            SCOPED_TRACE(moved ? "moved away" : "removed");
            SCOPED_TRACE(watchRoot ? "watching its root" : "standard");
            const QString watched = path((moved ? QStringLiteral("moved") : QStringLiteral("removed")) +
                                         (watchRoot ? QStringLiteral(" root") : QString()));
            ASSERT_TRUE(QDir().mkpath(watched + QStringLiteral("/Shot")));
            FileEventStreamContext context;
            context.info = &recorder;
            auto stream = FileEventStream::create(
                &Recorder::callback, &context, {watched}, fileEventIdSinceNow, 0,
                standardFlags | (watchRoot ? FileEventCreateFlag::watchRoot : FileEventFlags(0)));
            ASSERT_NE(stream, nullptr);
            stream->setDispatchQueue(&queue);
            stream->start();
            EXPECT_FALSE(stream->hasEnded());
            if (moved) {
                ASSERT_TRUE(QDir().rename(watched, watched + QStringLiteral(" elsewhere")));
            } else {
                ASSERT_TRUE(QDir(watched).removeRecursively());
            }
            ASSERT_TRUE(recorder.waitFor(watched, rootChanged));
            EXPECT_TRUE(stream->hasEnded());
            EXPECT_EQ(stream->watchCount(), 0u);
            // Back at its path, the folder is nobody's.
            ASSERT_TRUE(QDir().mkpath(watched));
            writeFile(watched + QStringLiteral("/after.raw"));
            // An ended stream delivers nothing more, so no later event can mark the moment
            // by which one for "after.raw" would have come: this wait alone gives its reader
            // the chance to report it, and the queue then runs what it posted.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // An empty sync on the serial queue returns after work posted before it has run, so
            // any delivery for after.raw would be recorded by now.
            queue.sync([] {});
            int ends = 0;
            for (const Event& event : recorder.events()) {
                EXPECT_NE(event.path, watched + QStringLiteral("/after.raw"));
                // Counts the rootChanged events at the watched path, which must be exactly one.
                ends += event.path == watched && (event.flags & rootChanged) ? 1 : 0;
            }
            EXPECT_EQ(ends, 1);
        }
    }
}

// The link target is relative, so the link points to target.raw beside it. Creating the folder as
// 0700 and then changing it to 0755 yields an inode-meta change flagged as a folder.
TEST_F(FileEventStreamTest, SymbolicLinksAndAttributesCarryTheirFlags) {
    writeFile(path("target.raw"));
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(::symlink("target.raw", QFile::encodeName(path("link.raw")).constData()), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(path("folder")).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("folder")).constData(), 0755), 0);
    ASSERT_TRUE(recorder.waitFor(path("folder"), itemInodeMetaMod | itemIsDir));
    // The link's creation came earlier, and waitFor finds events that are already recorded.
    EXPECT_TRUE(recorder.waitFor(path("link.raw"), itemCreated | itemIsSymlink));
    for (const Event& event : recorder.events()) {
        // A symbolic link must not also be flagged as a file.
        if (event.path == path("link.raw")) {
            EXPECT_FALSE(event.flags & itemIsFile);
        }
    }
}

// Without fileEvents each event names the folder that changed and carries no flags; waiting for
// none matches any event at that path.
TEST_F(FileEventStreamTest, WithoutFileEventsTheChangedFolderIsReported) {
    ASSERT_TRUE(QDir().mkpath(path("shot")));
    auto stream = startStream(FileEventCreateFlag::useCFTypes);
    ASSERT_NE(stream, nullptr);
    writeFile(path("shot/one.raw"));
    ASSERT_TRUE(recorder.waitFor(path("shot"), none));
    for (const Event& event : recorder.events()) {
        EXPECT_EQ(event.path, path("shot"));
        EXPECT_EQ(event.flags, none);
    }
}

// Without useCFTypes the paths are bytes; allBytePaths holds only if every delivery used them.
TEST_F(FileEventStreamTest, WithoutTextPathsThePathsArriveAsBytes) {
    auto stream = startStream(FileEventCreateFlag::fileEvents);
    ASSERT_NE(stream, nullptr);
    writeFile(path("one.raw"));
    ASSERT_TRUE(recorder.waitFor(path("one.raw"), itemModified));
    EXPECT_TRUE(recorder.allBytePaths());
}

// The stream is created but not started, so nothing is read while the files are made; 17000
// exceeds Linux's usual default max_queued_events of 16384.
TEST_F(FileEventStreamTest, AKernelOverflowAsksForAScan) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    // More changes than the kernel queues while nobody reads.
    const int count = 17000;
    for (int i = 0; i < count; ++i) {
        // The temporary ofstream creates the empty file and closes it at once.
        std::ofstream(QFile::encodeName(path(QStringLiteral("f%1").arg(i))).toStdString());
    }
    stream->setDispatchQueue(&queue);
    stream->start();
    // The overflow must surface at the root as a request to rescan, flagged as dropped by the
    // kernel.
    ASSERT_TRUE(recorder.waitFor(root, mustScanSubDirs | kernelDropped));
    // Events after the overflow must still arrive, including for a new folder.
    ASSERT_TRUE(QDir().mkpath(path("later")));
    writeFile(path("later/file.raw"));
    EXPECT_TRUE(recorder.waitFor(path("later/file.raw"), itemCreated | itemIsFile));
}

// early.raw is written between creation and start and must still be delivered.
TEST_F(FileEventStreamTest, ChangesAfterCreationAreKeptUntilStart) {
    auto stream = makeStream();
    ASSERT_NE(stream, nullptr);
    writeFile(path("early.raw"));
    stream->setDispatchQueue(&queue);
    stream->start();
    EXPECT_TRUE(recorder.waitFor(path("early.raw"), itemCreated));
}

// Only the first delivery's hook sleeps 200ms, because exchange lets just one call see false;
// invalidate is called while that delivery is asleep and must return only after it ends, so
// finished is already set.
TEST_F(FileEventStreamTest, InvalidateWaitsForTheDeliveryInProgress) {
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    recorder.onDelivery = [&] {
        if (!inside.exchange(true)) {
            std::this_thread::sleep_for(200ms);
            finished = true;
        }
    };
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    writeFile(path("one.raw"));
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    // Spins at most 20 seconds for the first delivery to begin.
    while (!inside && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(inside);
    stream->invalidate();
    EXPECT_TRUE(finished);
    // After invalidate, two.raw must produce no further delivery by the time the queue has
    // drained.
    const std::size_t deliveries = recorder.deliveryCount();
    writeFile(path("two.raw"));
    queue.sync([] {});
    EXPECT_EQ(recorder.deliveryCount(), deliveries);
}

// The hook destroys the stream from inside its own delivery; later deliveries, if any, find the
// pointer null and do nothing.
TEST_F(FileEventStreamTest, ADeliveryMayDestroyItsOwnStream) {
    std::unique_ptr<FileEventStream> stream;
    std::atomic<bool> destroyed{false};
    recorder.onDelivery = [&] {
        if (stream) {
            stream.reset();
            destroyed = true;
        }
    };
    stream = startStream();
    ASSERT_NE(stream, nullptr);
    writeFile(path("one.raw"));
    ASSERT_TRUE(recorder.waitFor(path("one.raw"), itemCreated));
    // Lets the delivery that destroyed the stream finish on the queue before the test checks and
    // returns.
    queue.sync([] {});
    EXPECT_TRUE(destroyed);
}

// Static so the captureless lambdas can reach it; retain must run once at creation and release
// once when the stream is destroyed.
TEST_F(FileEventStreamTest, ContextIsRetainedAndReleased) {
    static int retained = 0;
    FileEventStreamContext context;
    context.info = &recorder;
    context.retain = [](const void* info) {
        ++retained;
        return info;
    };
    context.release = [](const void*) { --retained; };
    auto stream =
        FileEventStream::create(&Recorder::callback, &context, {root}, fileEventIdSinceNow, 0, standardFlags);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(retained, 1);
    stream.reset();
    EXPECT_EQ(retained, 0);
}

// Runs the child test `childTest` (a disabled case of FileEventStreamChild) in a new process of
// this test program, once `isolate` has set up what the test changes there (a namespace of its
// own), so that the real kernel behaves as the test needs without touching the system. The child
// works in this test's folder. Between fork and exec only system calls run: this process has
// threads, and a lock one of them held at the fork (the allocator's, the logger's) would stay
// locked in the child for ever. The answer is one letter: 'p' when the child test passed, 'f'
// when it failed, 'u' when the isolation is unavailable here, 't' when the child did not end
// within two minutes (it is then killed).
char inIsolatedChild(const QString& root, const char* childTest, const std::function<bool()>& isolate) {
    // Distinct exit codes: 77 when isolate fails, 78 when execve fails; the parent reads 78 as a
    // failure.
    constexpr int unavailable = 77;
    constexpr int notExecuted = 78;
    // Everything the child needs is made before the fork.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    // Disabled tests run only with also_run_disabled_tests, which keeps the child halves out of
    // normal runs while this filter selects exactly one.
    const std::string filter = std::string("--gtest_filter=FileEventStreamChild.DISABLED_") + childTest;
    // SetUp in the child reads this variable and uses the parent's folder as its root.
    const std::string rootVariable = "TESSERY_FILE_EVENTS_CHILD_ROOT=" + root.toStdString();
    std::vector<std::string> arguments{program.string(), "--gtest_also_run_disabled_tests", filter};
    std::vector<char*> argv;
    // The pointers refer to strings owned by this frame; the fork copies them, so they stay valid
    // in the child until execve.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The current environment plus the root variable, null-terminated, as execve requires.
    for (char** variable = environ; *variable; ++variable) {
        envp.push_back(*variable);
    }
    envp.push_back(const_cast<char*>(rootVariable.c_str()));
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        // 'e' reports a failed fork.
        return 'e';
    }
    if (child == 0) {
        if (!isolate()) {
            ::_exit(unavailable);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(notExecuted);
    }
    int status = 0;
    // Polls every 20ms for up to 120 seconds, about 6000 tries, without blocking.
    for (auto waited = 0ms; waited < 120s; waited += 20ms) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            // A child ended by a signal counts as failed.
            if (!WIFEXITED(status)) {
                return 'f';
            }
            return WEXITSTATUS(status) == 0 ? 'p' : WEXITSTATUS(status) == unavailable ? 'u' : 'f';
        }
        std::this_thread::sleep_for(20ms);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return 't';
}

// The watch limit is lowered in a user namespace of the child.
char inChildWithWatchLimit(const QString& root, const char* childTest, int limit) {
    const std::string text = std::to_string(limit);
    return inIsolatedChild(root, childTest, [&text] {
        if (::unshare(CLONE_NEWUSER) != 0) {
            return false;
        }
        // In the new user namespace this limit is the child's own, so lowering it does not change
        // the host.
        const int fd = ::open("/proc/sys/user/max_inotify_watches", O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        if (fd >= 0) {
            ::close(fd);
        }
        return written;
    });
}

// A tmpfs is mounted at `folder` in a mount namespace of the child's own.
char inChildWithTmpfsAt(const QString& root, const char* childTest, const QString& folder) {
    const QByteArray mountPoint = QFile::encodeName(folder);
    return inIsolatedChild(root, childTest, [&mountPoint] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, nullptr) == 0;
    });
}

// The halves of the tests below that run in the isolated child, in the parent test's folder.
class FileEventStreamChild : public FileEventStreamTest {};

// Eight folders plus the root need nine watches, more than the limit of four, so creation in the
// child must fail.
TEST_F(FileEventStreamTest, ReachingTheWatchLimitFailsCreationWithTheReason) {
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("shot%1").arg(i))));
    }
    const char verdict = inChildWithWatchLimit(root, "ReachingTheWatchLimit", 4);
    if (verdict == 'u') {
        GTEST_SKIP() << "user namespaces are not available";
    }
    EXPECT_EQ(verdict, 'p');
}

// Expects a null stream and a reason naming max_user_watches, with the last log entry an Error
// that says the same.
TEST_F(FileEventStreamChild, DISABLED_ReachingTheWatchLimit) {
    LogCapture log(QStringLiteral("Platform"));
    QString reason;
    FileEventStreamContext context;
    auto stream = FileEventStream::create(&Recorder::callback, &context, {root}, fileEventIdSinceNow, 0,
                                          standardFlags, &reason);
    EXPECT_EQ(stream, nullptr);
    EXPECT_TRUE(reason.contains(QLatin1String("max_user_watches"))) << reason.toStdString();
    const auto entries = log.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().level, LogLevel::Error);
    EXPECT_TRUE(entries.back().message.contains(QLatin1String("max_user_watches")));
}

// With a limit of two, the root and first take both watches, leaving second beyond the limit.
TEST_F(FileEventStreamTest, AFolderBeyondTheWatchLimitIsLoggedAndAsksForAScan) {
    const char verdict = inChildWithWatchLimit(root, "AFolderBeyondTheWatchLimit", 2);
    if (verdict == 'u') {
        GTEST_SKIP() << "user namespaces are not available";
    }
    EXPECT_EQ(verdict, 'p');
}

// The folder past the limit must be reported as needing a scan and logged as an Error naming
// max_user_watches, while first keeps its watch and the count stays at two.
TEST_F(FileEventStreamChild, DISABLED_AFolderBeyondTheWatchLimit) {
    LogCapture log(QStringLiteral("Platform"));
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    QDir().mkdir(path("first"));
    QDir().mkdir(path("second"));
    EXPECT_TRUE(recorder.waitFor(path("second"), mustScanSubDirs));
    writeFile(path("first/still.raw"));
    EXPECT_TRUE(recorder.waitFor(path("first/still.raw"), itemModified));
    bool logged = false;
    for (const LogEntry& entry : log.entries()) {
        logged = logged || (entry.level == LogLevel::Error &&
                            entry.message.contains(QLatin1String("max_user_watches")));
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(stream->watchCount(), 2);
}

// With a latency of 0.3 seconds, changes may be gathered into fewer deliveries, but all ten events
// (created then modified for each of five files) must arrive in order.
TEST_F(FileEventStreamTest, ALatencyGathersChangesWithoutLosingAny) {
    FileEventStreamContext context;
    context.info = &recorder;
    auto stream = FileEventStream::create(&Recorder::callback, &context, {root}, fileEventIdSinceNow, 0.3,
                                          standardFlags);
    ASSERT_NE(stream, nullptr);
    // latency() must return the value given at creation.
    EXPECT_EQ(stream->latency(), 0.3);
    stream->setDispatchQueue(&queue);
    stream->start();
    for (int i = 0; i < 5; ++i) {
        writeFile(path(QStringLiteral("%1.raw").arg(i)));
    }
    ASSERT_TRUE(recorder.waitFor(path("4.raw"), itemModified));
    const std::vector<Event> events = recorder.events();
    ASSERT_EQ(events.size(), 10u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(events[std::size_t(2 * i)].path, path(QStringLiteral("%1.raw").arg(i)));
        EXPECT_EQ(events[std::size_t(2 * i)].flags, itemCreated | itemIsFile);
        EXPECT_EQ(events[std::size_t(2 * i + 1)].flags, itemModified | itemIsFile);
    }
}

// The child mounts a tmpfs at card, inside the watched root, and then unmounts it.
TEST_F(FileEventStreamTest, AnUnmountedFolderIsReportedAndTheStreamGoesOn) {
    ASSERT_TRUE(QDir().mkpath(path("card")));
    const char verdict = inChildWithTmpfsAt(root, "AnUnmountedFolder", path("card"));
    if (verdict == 'u') {
        GTEST_SKIP() << "mount namespaces are not available";
    }
    EXPECT_EQ(verdict, 'p');
}

// The disk of the watched folder itself unmounted: the stream says its watch ended.
TEST_F(FileEventStreamTest, AWatchedFolderWhoseFileSystemIsUnmountedEndsTheStream) {
    ASSERT_TRUE(QDir().mkpath(path("card")));
    const char verdict = inChildWithTmpfsAt(root, "AWatchedFolderWhoseFileSystemIsUnmounted", path("card"));
    if (verdict == 'u') {
        GTEST_SKIP() << "mount namespaces are not available";
    }
    EXPECT_EQ(verdict, 'p');
}

// Capture is created in the child after the tmpfs is mounted, so it lies on the file system that
// is then unmounted. The unmount must be flagged with rootChanged and end the stream.
TEST_F(FileEventStreamChild, DISABLED_AWatchedFolderWhoseFileSystemIsUnmounted) {
    ASSERT_TRUE(QDir().mkpath(path("card/Capture")));
    FileEventStreamContext context;
    context.info = &recorder;
    auto stream = FileEventStream::create(&Recorder::callback, &context, {path("card")}, fileEventIdSinceNow,
                                          0, standardFlags);
    ASSERT_NE(stream, nullptr);
    stream->setDispatchQueue(&queue);
    stream->start();
    ASSERT_EQ(::umount(QFile::encodeName(path("card")).constData()), 0);
    EXPECT_TRUE(recorder.waitFor(path("card"), unmount | rootChanged));
    EXPECT_TRUE(stream->hasEnded());
}

// The stream watches the root, under which card is a mount point; the unmount must be reported at
// card while the stream goes on delivering events for the root.
TEST_F(FileEventStreamChild, DISABLED_AnUnmountedFolder) {
    auto stream = startStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(::umount(QFile::encodeName(path("card")).constData()), 0);
    EXPECT_TRUE(recorder.waitFor(path("card"), unmount));
    writeFile(path("after.raw"));
    EXPECT_TRUE(recorder.waitFor(path("after.raw"), itemModified));
}

} // namespace
