/*
 * Tests for walkCaptureFolder: which RAW files it hands back as paths relative to the capture
 * folder, which folders it prunes, and how it reports folders and files it could not read. Each
 * test builds a throwaway tree in a FixtureFolder, walks it, and compares sorted paths, so the
 * walk's own order only matters where a test checks it on purpose. Problems come back three ways:
 * a thrown CaptureFolderWalkError when the capture folder itself fails, entries in the optional
 * skipped list, and log lines caught by LogCapture. Permission cases set modes with chmod inside a
 * BindingPermissions scope and restore 0700 afterwards so the fixture can remove the tree. Read
 * failures that chmod cannot produce come from a FailingFileSystem passed as the last argument.
 */
#include "platform/core/SystemErrorWords.h"
#include "platform/log/LogCapture.h"
#include "platform/log/Logger.h"
#include "platform/testing/BindingPermissions.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/tests/FailingFileSystem.h"
#include "session_core/indexing/tests/IndexingFixtures.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Keelstone;
using IndexingTesting::FixtureFolder;
using IndexingTesting::makeShoot;

namespace {

// The same category is captured by each LogCapture below, so the walk's log lines can be counted.
const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("CaptureFolderIndexer"));

// Sorting makes the comparison independent of the order in which the walk lists directory entries.
QStringList sortedPaths(const std::vector<WalkedFile>& files) {
    QStringList paths;
    for (const WalkedFile& file : files) {
        paths << file.path;
    }
    paths.sort();
    return paths;
}

} // namespace

// With "Test" as the test folder name, a folder named exactly "Test" is pruned at any depth, but
// "Tests" is kept. "CaptureOne" is pruned while "captureone" in another letter case is kept.
// Extensions match in any case, as ".iiq" and ".eip" show.
TEST(CaptureFolderWalkTests, KeepsRawFilesAndPrunesCaptureOneTestAndHiddenItems) {
    FixtureFolder folder;
    makeShoot(folder);
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    const auto files = walkCaptureFolder(folder.path(), QStringLiteral("Test"), logger);
    EXPECT_EQ(sortedPaths(files), (QStringList{
                                      QStringLiteral("Root_0001.EIP"),
                                      QStringLiteral("Shot A/Selects/Shot A_0003.CR3"),
                                      QStringLiteral("Shot A/Shot A_0001.IIQ"),
                                      QStringLiteral("Shot A/Shot A_0002.iiq"),
                                      QStringLiteral("Shot B/Shot B_0001.NEF"),
                                      QStringLiteral("Shot B/Shot B_0001.eip"),
                                      QStringLiteral("Shot B/captureone/Shot B_0002.nef"),
                                      QStringLiteral("Tests/Tests_0001.IIQ"),
                                  }));
    // The fixture writes this file with 1234 bytes, so fileSize must come from the file itself.
    const auto first = std::find_if(files.begin(), files.end(), [](const WalkedFile& file) {
        return file.path == QStringLiteral("Shot A/Shot A_0001.IIQ");
    });
    ASSERT_NE(first, files.end());
    EXPECT_EQ(first->fileSize, 1234);
    // Non-RAW files are ignored without a log line.
    EXPECT_TRUE(logs.messages().isEmpty()) << logs.messages().join(QLatin1Char('\n')).toStdString();
}

// The first test sees 8 files with "Test" pruned. Here the three files under Test folders come
// back as well, which gives 11, while the CaptureOne cache copy still stays out.
TEST(CaptureFolderWalkTests, WithoutATestFolderNameOnlyCaptureOneFoldersArePruned) {
    FixtureFolder folder;
    makeShoot(folder);
    const QStringList paths = sortedPaths(walkCaptureFolder(folder.path(), std::nullopt, logger));
    EXPECT_TRUE(paths.contains(QStringLiteral("Test/Test_0001.IIQ")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Test/Nested/Test_0002.IIQ")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Shot B/Test/Shot B_0009.IIQ")));
    EXPECT_FALSE(paths.contains(QStringLiteral("Shot A/CaptureOne/Cache/Proxies/Shot A_0001.IIQ")));
    EXPECT_EQ(paths.size(), 11);
}

// The decomposed "Cafe" plus combining accent folder is pruned because it equals the composed name
// in the settings after normalisation. "CAFÉ" is the same word in capitals and is kept, so the
// comparison is case-sensitive.
TEST(CaptureFolderWalkTests, TheTestFolderNameMatchesCanonicallyEquivalentFormsButNotOtherCase) {
    FixtureFolder folder;
    // "Café" decomposed on disk, composed in the settings.
    folder.write(QStringLiteral("Cafe\u0301/A_0001.IIQ"));
    folder.write(QStringLiteral("CAF\u00C9/B_0001.IIQ"));
    const QStringList paths =
        sortedPaths(walkCaptureFolder(folder.path(), QStringLiteral("Caf\u00E9"), logger));
    EXPECT_EQ(paths, QStringList{QStringLiteral("CAF\u00C9/B_0001.IIQ")});
}

// Each of the three folders holds exactly one file, so the check reduces to the A/B file and the
// A/B/C file sitting next to each other in the output. For example, the order A/B, A, A/B/C would
// fail because the walk left A/B's subtree to list A's file and then came back.
TEST(CaptureFolderWalkTests, WalksDepthFirstWithEachFolderBeforeItsSiblingsFollowers) {
    FixtureFolder folder;
    folder.write(QStringLiteral("A/B/C/deep_0001.IIQ"));
    folder.write(QStringLiteral("A/B/mid_0001.IIQ"));
    folder.write(QStringLiteral("A/top_0001.IIQ"));
    const auto files = walkCaptureFolder(folder.path(), std::nullopt, logger);
    // section(0, -2) drops the last component, which leaves the folder part of each path, such as
    // "A/B/C" for "A/B/C/deep_0001.IIQ".
    ASSERT_EQ(files.size(), 3u);
    // Whatever the order of a folder's entries, a folder's files come together.
    QStringList prefixes;
    for (const auto& file : files) {
        prefixes << file.path.section(QLatin1Char('/'), 0, -2);
    }
    EXPECT_EQ(prefixes.count(QStringLiteral("A/B/C")), 1);
    EXPECT_EQ(prefixes.indexOf(QStringLiteral("A/B/C")) - prefixes.indexOf(QStringLiteral("A/B")) == 1 ||
                  prefixes.indexOf(QStringLiteral("A/B")) - prefixes.indexOf(QStringLiteral("A/B/C")) == 1,
              true);
}

// Paths, not file names, identify a walked file, so equal names in two shots both come back.
TEST(CaptureFolderWalkTests, TwoFilesOfOneNameInDifferentShotsGiveTwoPaths) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot 1/IMG_0001.CR3"));
    folder.write(QStringLiteral("Shot 2/IMG_0001.CR3"));
    EXPECT_EQ(sortedPaths(walkCaptureFolder(folder.path(), std::nullopt, logger)),
              (QStringList{QStringLiteral("Shot 1/IMG_0001.CR3"), QStringLiteral("Shot 2/IMG_0001.CR3")}));
}

// An empty capture folder is not an error: the walk returns an empty list and does not throw.
TEST(CaptureFolderWalkTests, AnEmptyFolderGivesNothing) {
    FixtureFolder folder;
    EXPECT_TRUE(walkCaptureFolder(folder.path(), std::nullopt, logger).empty());
}

// A capture folder that is missing, or that is a file rather than a folder, or that is locked
// makes the walk throw. Unlike an inner folder, it is never handed back as skipped.
TEST(CaptureFolderWalkTests, AMissingOrUnreadableCaptureFolderThrows) {
    FixtureFolder folder;
    EXPECT_THROW(walkCaptureFolder(folder.path(QStringLiteral("missing")), std::nullopt, logger),
                 CaptureFolderWalkError);
    // The path now names a regular file, not a folder.
    folder.write(QStringLiteral("file.IIQ"));
    EXPECT_THROW(walkCaptureFolder(folder.path(QStringLiteral("file.IIQ")), std::nullopt, logger),
                 CaptureFolderWalkError);
    // Mode 0 fails the listing. Mode 0644 allows the listing but not looking at the entries
    // inside, because the execute bit is missing. Both must surface as EACCES.
    folder.write(QStringLiteral("Locked/Shot/A_0001.IIQ"));
    const QByteArray locked = QFile::encodeName(folder.path(QStringLiteral("Locked")));
    // Unreadable, and readable but not to be looked into (every name listed, no file seen).
    for (const mode_t mode : {mode_t(0), mode_t(0644)}) {
        SCOPED_TRACE(mode);
        // The mode is set before BindingPermissions is created, and restored to 0700 after its
        // scope ends, so that FixtureFolder can clean up.
        ASSERT_EQ(::chmod(locked.constData(), mode), 0);
        {
            const Testing::BindingPermissions permissions;
            ASSERT_TRUE(permissions.active());
            try {
                std::vector<CaptureFolderWalkError> skipped;
                walkCaptureFolder(folder.path(QStringLiteral("Locked")), std::nullopt, logger, &skipped);
                ADD_FAILURE() << "an unreadable capture folder must fail the walk";
            } catch (const CaptureFolderWalkError& error) {
                EXPECT_EQ(error.code(), EACCES);
                EXPECT_TRUE(error.description().contains(QStringLiteral("Locked")));
            }
        }
        ::chmod(locked.constData(), 0700);
    }
}

// Each case locks one folder below the capture folder and expects the rest of the tree to be
// walked. Mode 0100 lets the walk pass through the folder but not list it. Mode 0644 lets it list
// the folder but not stat what is inside.
TEST(CaptureFolderWalkTests, AnUnreadableFolderInsideIsLeftOutLoggedAndHandedBack) {
    const struct {
        const char* folder;
        mode_t mode;
    } cases[] = {
        {"Other user", 0},    // another user's shot folder
        {"A/Private", 0},     // deeper down
        {"lost+found", 0100}, // may be passed through, not listed
        // Listed, but nothing in it can be looked at, as `chmod -R 644` leaves a copied card.
        {"Copied card", 0644},
    };
    // Each case gets its own FixtureFolder, so one locked folder never leaks into the next case.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.folder);
        FixtureFolder folder;
        const QString locked = QString::fromUtf8(testCase.folder);
        folder.write(QStringLiteral("A/A_0001.IIQ"));
        folder.write(QStringLiteral("B_0001.IIQ"));
        folder.write(locked + QStringLiteral("/X_0001.IIQ"));
        const QByteArray lockedPath = QFile::encodeName(folder.path(locked));
        ASSERT_EQ(::chmod(lockedPath.constData(), testCase.mode), 0);
        std::vector<CaptureFolderWalkError> skipped;
        std::vector<WalkedFile> files;
        Platform::LogCapture log(QStringLiteral("Tessery"));
        {
            const Testing::BindingPermissions permissions;
            ASSERT_TRUE(permissions.active());
            // The walk runs twice inside the scope, once with a skipped list and once without.
            // That is why two "Skipping folder" lines are expected below while only one skipped
            // entry is recorded.
            EXPECT_NO_THROW(files = walkCaptureFolder(folder.path(), std::nullopt, logger, &skipped));
            // Without a list to hand them to, they are still left out.
            EXPECT_NO_THROW(walkCaptureFolder(folder.path(), std::nullopt, logger));
        }
        ::chmod(lockedPath.constData(), 0700);
        // The files are checked after the mode is restored, so a failed expectation cannot leave
        // the tree undeletable.
        EXPECT_EQ(sortedPaths(files),
                  (QStringList{QStringLiteral("A/A_0001.IIQ"), QStringLiteral("B_0001.IIQ")}));
        ASSERT_EQ(skipped.size(), 1u);
        EXPECT_EQ(skipped.front().code(), EACCES);
        // folder() is the absolute path of the locked folder, not its relative path.
        EXPECT_EQ(skipped.front().folder(), folder.path(locked));
        EXPECT_TRUE(skippedFoldersMessage(skipped).contains(folder.path(locked)));
        EXPECT_EQ(log.messages().filter(QStringLiteral("Skipping folder")).size(), 2);
    }
}

// "loop" points at ".." and would recurse forever if followed. "link.IIQ" carries a RAW extension
// but is a link. The test expects neither to appear and expects the walk to end.
TEST(CaptureFolderWalkTests, SymbolicLinksAreNeitherFollowedNorIndexedSoALoopEnds) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/A_0001.IIQ"));
    ASSERT_EQ(::symlink("..", QFile::encodeName(folder.path(QStringLiteral("Shot/loop"))).constData()), 0);
    ASSERT_EQ(
        ::symlink("A_0001.IIQ", QFile::encodeName(folder.path(QStringLiteral("Shot/link.IIQ"))).constData()),
        0);
    EXPECT_EQ(sortedPaths(walkCaptureFolder(folder.path(), std::nullopt, logger)),
              QStringList{QStringLiteral("Shot/A_0001.IIQ")});
}

// A name that is not UTF-8 could not be stored as a path that opens the file again, so
// the file (or folder) is left out, and handed back so that the user hears of it.
TEST(CaptureFolderWalkTests, NamesThatAreNotUtf8AreLoggedSkippedAndHandedBackWithoutLosingOthers) {
    // One undecodable file name sits in "Shot", one undecodable folder name sits at the top with a
    // RAW file inside it, and one undecodable non-RAW name is added to show it is ignored.
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/A_0001.IIQ"));
    const QByteArray base = QFile::encodeName(folder.path());
    {
        const QByteArray name = base + "/Shot/B_\xff\xfe.IIQ";
        FILE* raw = std::fopen(name.constData(), "w");
        ASSERT_NE(raw, nullptr);
        std::fclose(raw);
        ASSERT_EQ(::mkdir((base + "/Bad\xc3\x28").constData(), 0700), 0);
        FILE* inside = std::fopen((base + "/Bad\xc3\x28/C_0001.IIQ").constData(), "w");
        ASSERT_NE(inside, nullptr);
        std::fclose(inside);
    }
    {
        // A file that is no RAW file is not looked at, whatever its name.
        FILE* other = std::fopen((base + "/Shot/notes\xff.txt").constData(), "w");
        ASSERT_NE(other, nullptr);
        std::fclose(other);
    }
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    std::vector<CaptureFolderWalkError> skipped;
    EXPECT_EQ(sortedPaths(walkCaptureFolder(folder.path(), std::nullopt, logger, &skipped)),
              QStringList{QStringLiteral("Shot/A_0001.IIQ")});
    // Exactly two log lines are expected: one for the bad file and one for the bad folder. The
    // expected text holds "<private>" where a name would be, and the non-RAW file adds nothing.
    EXPECT_EQ(logs.messages(),
              (QStringList{QStringLiteral("Skipping <private> due to lack of resource values."),
                           QStringLiteral("Skipping <private> due to lack of resource values.")}));
    ASSERT_EQ(skipped.size(), 2u);
    // The walk order of the two items is not fixed, so they are sorted by relative path. "Bad…"
    // sorts before "Shot/…", which puts the folder first.
    std::sort(skipped.begin(), skipped.end(),
              [](const CaptureFolderWalkError& a, const CaptureFolderWalkError& b) {
                  return a.relativePath() < b.relativePath();
              });
    // As the file system gives the names, undecodable bytes shown as replacement characters.
    EXPECT_EQ(skipped[0].relativePath(), QStringLiteral("Bad\uFFFD("));
    EXPECT_TRUE(skipped[0].isFolder());
    // The invalid bytes come back as U+FFFD, so the reported path is for display and does not
    // reopen the file.
    EXPECT_EQ(skipped[1].relativePath(), QStringLiteral("Shot/B_\uFFFD\uFFFD.IIQ"));
    EXPECT_FALSE(skipped[1].isFolder());
    // For a skipped file, folder() gives the file's own absolute path.
    EXPECT_EQ(skipped[1].folder(), folder.path(QStringLiteral("Shot/B_\uFFFD\uFFFD.IIQ")));
    EXPECT_EQ(skipped[1].code(), EILSEQ);
    // One message covers both kinds: it names folders and RAW files in separate sentences and
    // quotes each path.
    const QString message = skippedFoldersMessage(skipped);
    EXPECT_TRUE(message.contains(
        QStringLiteral("Folders that could not be read were left out of the index: “") +
        folder.path(QStringLiteral("Bad\uFFFD(")) + QStringLiteral("” (Its name is not valid UTF-8")))
        << message.toStdString();
    EXPECT_TRUE(
        message.contains(QStringLiteral("RAW files that could not be read were left out of the index: “") +
                         folder.path(QStringLiteral("Shot/B_\uFFFD\uFFFD.IIQ"))))
        << message.toStdString();
}

namespace {

// One item that fails, as on a failing disk or a network share.
struct InjectedFailure {
    // The name also becomes the test's name suffix through the lambda passed to
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    const char* failing; // relative to the capture folder; "Shot/." is looking into "Shot"
    // The errno that FailingFileSystem reports for the failing item, and that every error or
    // skipped entry must carry.
    int code;
    // True when the walk must throw instead of returning a result.
    bool throws;
    QStringList walked;  // sorted
    QStringList skipped; // "in part <folder>: <unread items>" or "left out <folder>"
};

// gtest prints a parameter with this overload, so failure output shows the case name and not the
// raw struct bytes.
void PrintTo(const InjectedFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class CaptureFolderWalkFailures : public testing::TestWithParam<InjectedFailure> {};

// Five files: two at the top, one in Other, two in Shot. The cases below remove one file or one
// folder's worth from this list.
const QStringList everyFile{QStringLiteral("A_0001.IIQ"), QStringLiteral("B_0001.IIQ"),
                            QStringLiteral("Other/O_0001.IIQ"), QStringLiteral("Shot/S_0001.IIQ"),
                            QStringLiteral("Shot/S_0002.IIQ")};

// The list is taken by value, so everyFile itself stays intact for the other cases.
QStringList without(QStringList files, const QStringList& gone) {
    for (const QString& file : gone) {
        files.removeAll(file);
    }
    return files;
}

} // namespace

// An item that can be listed but not looked at is skipped and the walk goes on; its
// folder, the capture folder too, is named as read in part. A folder that cannot be
// looked into at all (mode 0644), or opened (a dead network mount), is left out, and the
// capture folder fails the walk.
TEST_P(CaptureFolderWalkFailures, SkipAnItemThatCannotBeLookedAtAndFailOnlyAFolderWithNothingToLookAt) {
    const InjectedFailure& failure = GetParam();
    FixtureFolder folder;
    for (const QString& file : everyFile) {
        folder.write(file);
    }
    // Only the one relative path fails, with the case's errno. Every other item is read from disk
    // as usual.
    const IndexingTesting::FailingFileSystem disk({{QString::fromLatin1(failure.failing), failure.code}});
    std::vector<CaptureFolderWalkError> skipped;
    std::vector<WalkedFile> files;
    try {
        files = walkCaptureFolder(folder.path(), std::nullopt, logger, &skipped, disk);
        EXPECT_FALSE(failure.throws);
    } catch (const CaptureFolderWalkError& error) {
        EXPECT_TRUE(failure.throws);
        EXPECT_EQ(error.code(), failure.code);
        // A thrown error names the capture folder itself. No file list or skipped list is checked
        // after a throw.
        EXPECT_EQ(error.folder(), folder.path());
        return;
    }
    EXPECT_EQ(sortedPaths(files), failure.walked);
    QStringList told;
    for (const CaptureFolderWalkError& item : skipped) {
        EXPECT_EQ(item.code(), failure.code);
        // An empty relative path stands for the capture folder, which shows up as "in part :
        // B_0001.IIQ" for failures at the top level.
        EXPECT_EQ(item.folder(),
                  item.relativePath().isEmpty() ? folder.path() : folder.path(item.relativePath()));
        told
            << (item.isReadInPart()
                    ? QStringLiteral("in part %1: %2").arg(item.relativePath(), item.unreadItems().join(u','))
                    : QStringLiteral("left out %1").arg(item.relativePath()));
    }
    EXPECT_EQ(told, failure.skipped);
    const QString message = skippedFoldersMessage(skipped);
    // Only a read-in-part entry is checked against the full sentence. The quoted item is the last
    // path component of `failing`, so "Shot/S_0002.IIQ" appears as "S_0002.IIQ", and the reason
    // comes from systemCause for a read.
    if (!skipped.empty() && skipped.front().isReadInPart()) {
        // Its other files were indexed: it was not left out.
        EXPECT_EQ(message,
                  QStringLiteral("Folders that could not be read in full were indexed without the items that "
                                 "could not be looked at: “%1” (Its items “%2” could not be looked at: %3).")
                      .arg(skipped.front().folder(), QString::fromLatin1(failure.failing).section(u'/', -1),
                           Platform::systemCause(failure.code, Platform::SystemAccess::read)));
    }
}

// EIO and ESTALE on one file skip that file and mark its folder as read in part. ENOENT skips the
// file silently, because the file is gone. EACCES on "Shot/." or ENOTCONN on "Shot" leaves the
// whole Shot folder out. EACCES on "." fails the walk.
INSTANTIATE_TEST_SUITE_P(
    CaptureFolderWalkTests, CaptureFolderWalkFailures,
    testing::Values(InjectedFailure{"AnInputOutputErrorAtTheTop",
                                    "B_0001.IIQ",
                                    EIO,
                                    false,
                                    without(everyFile, {QStringLiteral("B_0001.IIQ")}),
                                    {QStringLiteral("in part : B_0001.IIQ")}},
                    InjectedFailure{"AStaleHandleAtTheTop",
                                    "A_0001.IIQ",
                                    ESTALE,
                                    false,
                                    without(everyFile, {QStringLiteral("A_0001.IIQ")}),
                                    {QStringLiteral("in part : A_0001.IIQ")}},
                    InjectedFailure{"AnInputOutputErrorInAShotFolder",
                                    "Shot/S_0002.IIQ",
                                    EIO,
                                    false,
                                    without(everyFile, {QStringLiteral("Shot/S_0002.IIQ")}),
                                    {QStringLiteral("in part Shot: Shot/S_0002.IIQ")}},
                    // Removed while the walk ran: nothing to tell.
                    InjectedFailure{"AFileGoneMeanwhile",
                                    "B_0001.IIQ",
                                    ENOENT,
                                    false,
                                    without(everyFile, {QStringLiteral("B_0001.IIQ")}),
                                    {}},
                    InjectedFailure{"AShotFolderThatCannotBeLookedInto",
                                    "Shot/.",
                                    EACCES,
                                    false,
                                    without(everyFile, {QStringLiteral("Shot/S_0001.IIQ"),
                                                        QStringLiteral("Shot/S_0002.IIQ")}),
                                    {QStringLiteral("left out Shot")}},
                    InjectedFailure{"ADeadNetworkMountAsAShotFolder",
                                    "Shot",
                                    ENOTCONN,
                                    false,
                                    without(everyFile, {QStringLiteral("Shot/S_0001.IIQ"),
                                                        QStringLiteral("Shot/S_0002.IIQ")}),
                                    {QStringLiteral("left out Shot")}},
                    InjectedFailure{"ACaptureFolderThatCannotBeLookedInto", ".", EACCES, true, {}, {}}),
    [](const testing::TestParamInfo<InjectedFailure>& info) { return std::string(info.param.name); });
