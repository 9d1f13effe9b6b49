#include "app/live/StorageCoordinator.h"
#include "app/live/tests/EventNames.h"
#include "app/live/tests/LiveTestDocument.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/testing/BindingPermissions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

using Driftwatch::StreamEventFlag;
using LiveTesting::event;
using LiveTesting::HandStream;
using LiveTesting::LiveTestDocument;
using LiveTesting::WatcherReports;
using Platform::Sql::Database;

using namespace LiveTesting::EventNames;

const StreamEventFlag lost = StreamEventFlag::mustScanSubDirs | StreamEventFlag::kernelDropped;

// A RAW file arriving as the capture application writes it: written under a temporary
// name and renamed, its XMP sidecar and its settings file, each with several events, in
// several groups. The file waits as one, the temporary one not at all, and it is stored once.
TEST(StorageCoordinatorStreamTest, ARawFileWithItsSidecarsIsPendingOnceAndStoredOnce) {
    LiveTestDocument document({QStringLiteral("A")});
    document.write(raw, QByteArray(4096, 'r'));
    document.writeXMP(xmp, 4);
    document.writeSettings(settings, 4);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    std::shared_ptr<HandStream> stream;
    WatcherReports reports;
    const auto watcher = LiveTesting::startWatcher(document, stream, reports);
    ASSERT_TRUE(watcher);
    const QString temp = QStringLiteral("A/temp_0001.IIQ");
    ASSERT_TRUE(stream->deliver(
        {event(document.path(temp), file | created), event(document.path(temp), file | modified),
         event(document.path(xmp), file | created), event(document.path(xmp), file | modified)}));
    ASSERT_TRUE(stream->deliver({event(document.path(temp), file | renamed),
                                 event(document.path(raw), file | renamed),
                                 event(document.path(settings), file | created)}));
    ASSERT_TRUE(stream->deliver(
        {event(document.path(settings), file | modified), event(document.path(raw), file | modified)}));
    ASSERT_TRUE(reports.waitUntilIdle());

    const std::vector<int> counts = reports.counts();
    EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 1);
    EXPECT_EQ(watcher->pendingFiles(), 0);
    EXPECT_EQ(document.count(QStringLiteral("SELECT count(*) FROM captureFile")), 1);
    const auto stored = document.file(raw);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->shotlistID, document.shotID(QStringLiteral("A")));
    EXPECT_EQ(stored->fileSize, 4096);
    EXPECT_EQ(stored->starRating, 4);
    EXPECT_EQ(document.count(QStringLiteral("SELECT count(*) FROM outputFile")), 1);
    EXPECT_EQ(log.messages().count(QStringLiteral("Created capture file <private> for shot <private>")), 1);
}

// The folder's disk goes: the watch ends (what came before it is written), the watcher
// tells the folder gone and hears nothing more.
TEST(StorageCoordinatorStreamTest, AStreamThatEndsWithItsFolderEndsTheWatch) {
    LiveTestDocument document({QStringLiteral("A")});
    document.write(raw);
    std::shared_ptr<HandStream> stream;
    WatcherReports reports;
    const auto watcher = LiveTesting::startWatcher(document, stream, reports);
    ASSERT_TRUE(watcher);
    EXPECT_TRUE(watcher->isRunning());
    EXPECT_FALSE(watcher->watchEnded());
    ASSERT_TRUE(stream->deliver({event(document.path(raw), file | created)}));
    stream->unmount();
    ASSERT_TRUE(reports.waitForPresence(false));
    EXPECT_FALSE(watcher->isRunning());
    EXPECT_TRUE(watcher->watchEnded());
    EXPECT_TRUE(document.file(raw));
    EXPECT_FALSE(stream->deliver({event(document.path(QStringLiteral("A/A_0002.IIQ")), file | created)}));
}

// The folder goes while a catch-up (or a rescan after lost events) walks it: the walk
// fails before the watch's end is heard, and only the departure is told. A folder at its
// path that cannot be read is told as such.
TEST(StorageCoordinatorStreamTest, AWalkThatFailsOnceTheFolderWentLeavesTheNewsToItsDeparture) {
    enum class Folder { renamedAway, unreadableInItsPlace, unreadableAtItsPath };
    const struct {
        const char* name;
        Folder folder;
        bool rescan; // else a catch-up
    } cases[] = {
        {"renamed away, caught up with", Folder::renamedAway, false},
        {"renamed away, rescanned", Folder::renamedAway, true},
        {"another folder in its place, unreadable", Folder::unreadableInItsPlace, false},
        {"unreadable at its path, caught up with", Folder::unreadableAtItsPath, false},
        {"unreadable at its path, rescanned", Folder::unreadableAtItsPath, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LiveTestDocument document({QStringLiteral("A")});
        document.write(raw);
        const QString capture = document.capturePath();
        const bool away = testCase.folder != Folder::unreadableAtItsPath;
        {
            // Made before the watcher, whose loop starts the walk's thread.
            const Testing::BindingPermissions permissions;
            ASSERT_TRUE(permissions.active());
            std::shared_ptr<HandStream> stream;
            WatcherReports reports;
            const auto watcher = LiveTesting::startWatcher(document, stream, reports);
            ASSERT_TRUE(watcher);
            if (away) {
                ASSERT_TRUE(QDir().rename(capture, capture + QStringLiteral(" away")));
            }
            if (testCase.folder == Folder::unreadableInItsPlace) {
                ASSERT_TRUE(QDir().mkdir(capture));
            }
            if (testCase.folder != Folder::renamedAway) {
                // Listed, and nothing in it looked at.
                ASSERT_EQ(::chmod(QFile::encodeName(capture).constData(), 0644), 0);
            }
            if (testCase.rescan) {
                // Written while the test waits.
                watcher->rescan();
            } else {
                watcher->catchUp(QDateTime::currentDateTime());
                ASSERT_TRUE(reports.waitUntilIdle());
                // Owed to the next watcher, which may see the folder.
                EXPECT_TRUE(watcher->unfinishedCatchUp());
            }
            QStringList told;
            if (away) {
                // The watch's end, heard after the walk failed.
                stream->unmount();
                EXPECT_TRUE(reports.waitForPresence(false));
            } else {
                told << QStringLiteral("The capture folder could not be read at “%1”.").arg(capture);
            }
            EXPECT_EQ(reports.skipped().join(u'\n').toStdString(), told.join(u'\n').toStdString());
        }
        ::chmod(QFile::encodeName(capture).constData(), 0700);
    }
}

class StorageCoordinatorOverflowTest : public testing::TestWithParam<const char*> {};

// The service lost events: the folder is walked again and the files written meanwhile
// are stored, whatever the folder is called.
TEST_P(StorageCoordinatorOverflowTest, ARescanFindsTheFilesWhoseEventsWereLost) {
    LiveTestDocument document({QStringLiteral("A")}, QString::fromUtf8(GetParam()));
    std::shared_ptr<HandStream> stream;
    WatcherReports reports;
    auto watcher = LiveTesting::startWatcher(document, stream, reports);
    ASSERT_TRUE(watcher);
    document.write(raw);
    document.write(QStringLiteral("A/A_0002.IIQ"));
    document.write(QStringLiteral("loose.IIQ"));
    ASSERT_TRUE(stream->deliver({event(document.capturePath(), lost)}));
    // Stopping waits until what was queued is written.
    watcher.reset();
    EXPECT_EQ(document.count(QStringLiteral("SELECT count(*) FROM captureFile")), 3);
    EXPECT_EQ(document.file(QStringLiteral("A/A_0002.IIQ"))->shotlistID,
              document.shotID(QStringLiteral("A")));
}

INSTANTIATE_TEST_SUITE_P(Folders, StorageCoordinatorOverflowTest, testing::Values("Capture", "temp shoot"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Capture") : std::string("TempNamedFolder");
                         });

// A catch-up reads again a file whose settings changed while the document was closed;
// an event of the file's attributes meanwhile reads nothing, so the catch-up still does.
TEST(StorageCoordinatorStreamTest, AnAttributeEventLeavesTheCatchUpsReadToIt) {
    LiveTestDocument document({QStringLiteral("A")});
    document.write(raw);
    document.writeSettings(settings, 4);
    const std::int64_t size = QFileInfo(document.path(raw)).size();
    const std::int64_t shot = *document.shotID(QStringLiteral("A"));
    document.queue().write([&](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                           "VALUES (?, ?, 0, 0, ?)"),
            {raw, size, shot});
    });
    std::promise<void> compared;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    Tessery::StorageCoordinator::setCatchUpComparedHookForTesting([&compared, released] {
        compared.set_value();
        released.wait();
    });
    std::shared_ptr<HandStream> stream;
    WatcherReports reports;
    const auto watcher = LiveTesting::startWatcher(document, stream, reports);
    ASSERT_TRUE(watcher);
    watcher->catchUp(QDateTime::currentDateTime().addSecs(-3600));
    compared.get_future().wait();
    ASSERT_TRUE(stream->deliver({event(document.path(raw), file | StreamEventFlag::itemInodeMetaMod |
                                                               StreamEventFlag::itemXattrMod)}));
    // Written once nothing waits.
    ASSERT_TRUE(reports.waitForCount(0));
    release.set_value();
    ASSERT_TRUE(reports.waitUntilIdle());
    Tessery::StorageCoordinator::setCatchUpComparedHookForTesting(nullptr);
    EXPECT_EQ(document.file(raw)->starRating, 4);
}

// A watcher's direct call is written by its event loop while the caller waits, so the
// row is there when it returns; once monitoring stopped and the loop ended, the caller
// writes it in the loop's stead.
TEST(StorageCoordinatorStreamTest, ADirectCallIsWrittenWhenItReturns) {
    LiveTestDocument document({QStringLiteral("A")});
    document.write(raw, QByteArray(4096, 'r'));
    std::shared_ptr<HandStream> stream;
    WatcherReports reports;
    const auto watcher = LiveTesting::startWatcher(document, stream, reports);
    ASSERT_TRUE(watcher);
    watcher->addFile(document.url(raw));
    const auto stored = document.file(raw);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->shotlistID, document.shotID(QStringLiteral("A")));
    watcher->stopMonitoring();
    watcher->removeFile(document.url(raw));
    EXPECT_FALSE(document.file(raw));
    watcher->addFile(document.url(raw));
    EXPECT_TRUE(document.file(raw));
}

} // namespace
