/*
 * Tests where each shot's folder lies inside the capture folder, and how it is cached and listed.
 * shotFolderURL expands a capture pattern for a shot and drops its file-name part, refusing names
 * or patterns that would leave the capture folder or skip a level. cachedShotPath returns a stored
 * ShotURL row or works the folder out from the document settings, storing it only inside a write.
 * shotFolders walks a capture folder and prunes it the way the indexer does. The
 * CachedShotPathTests fixture seeds one shot named A, and each test calls setCaptureFolder before
 * anything that needs that folder.
 */
#include "platform/core/Error.h"
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/ShotURL.h"
#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/CaptureFolderIndexer.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/MetadataReader.h"
#include "session_core/indexing/ShotFolderError.h"
#include "session_core/indexing/ShotFolders.h"
#include "session_core/indexing/tests/AssignmentFixture.h"
#include "session_core/indexing/tests/DocumentFixture.h"
#include "session_core/indexing/tests/IndexingFixtures.h"
#include "session_core/tokens/PatternPresets.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

using namespace Keelstone;
using namespace IndexingTesting;
using Platform::Sql::Database;

namespace {

// A fixed path that need not exist, since folderFor only computes URLs from it.
const QUrl captureFolder = QUrl::fromLocalFile(QStringLiteral("/Shoots/Capture"));

// Wraps the pattern text in a MatchingPattern named Capture and resolves the shot's folder under
// captureFolder, with Doc as the document name.
QUrl folderFor(const Shot& shot, const QString& pattern) {
    const MatchingPattern capture(1, QStringLiteral("Capture"), pattern, false, false);
    return shotFolderURL(shot, captureFolder, capture, std::nullopt, sessionShared(), QStringLiteral("Doc"));
}

// One preset pattern, the shot's set list if any, and the folder that pattern must give for a shot
// named Look (1).
struct FolderCase {
    const char* name;
    QString pattern;
    std::optional<QString> setList;
    QString folder;
};

// Names the case where the test log shows its parameter.
void PrintTo(const FolderCase& row, std::ostream* out) {
    *out << row.name;
}

class ShotFolderPresetTests : public ::testing::TestWithParam<FolderCase> {};

// The space and parentheses in the shot name pass into the folder path unchanged.
TEST_P(ShotFolderPresetTests, TheFolderIsThePatternLessItsFileName) {
    const Shot shot(1, QStringLiteral("Look (1)"), std::nullopt, GetParam().setList);
    EXPECT_EQ(folderFor(shot, GetParam().pattern), QUrl::fromLocalFile(GetParam().folder));
}

// Presets 0, 1 and 2 give the capture folder itself, a folder per shot, and a set-list folder
// holding the shot's folder; the last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Presets, ShotFolderPresetTests,
    ::testing::Values(FolderCase{"flat", capturePatternPresets().at(0), std::nullopt,
                                 QStringLiteral("/Shoots/Capture")},
                      FolderCase{"shotFolders", capturePatternPresets().at(1), std::nullopt,
                                 QStringLiteral("/Shoots/Capture/Look (1)")},
                      FolderCase{"grouped", capturePatternPresets().at(2), QStringLiteral("Day 1"),
                                 QStringLiteral("/Shoots/Capture/Day 1/Look (1)")}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    QString shotName;
    QString pattern;
};

// Names the case where the test log shows its parameter.
void PrintTo(const RefusedCase& row, std::ostream* out) {
    *out << row.name;
}

class RefusedShotFolderTests : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedShotFolderTests, ComponentsThatLeaveOrSkipAFolderAreRefused) {
    // This constructor is given no set list, which is what makes the noSetList case fail under
    // preset 2.
    const Shot shot(1, GetParam().shotName);
    EXPECT_THROW(folderFor(shot, GetParam().pattern), ShotFolderError);
}

// Under preset 1, names that climb out, start at the root, name the current or parent folder, are
// empty or hold a NUL are refused; preset 2 needs a set list, and patterns that start at the root
// or hold an empty component are refused whatever the name.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedShotFolderTests,
    ::testing::Values(RefusedCase{"parent", QStringLiteral("../x"), capturePatternPresets().at(1)},
                      RefusedCase{"absolute", QStringLiteral("/abs"), capturePatternPresets().at(1)},
                      RefusedCase{"dot", QStringLiteral("."), capturePatternPresets().at(1)},
                      RefusedCase{"dotDot", QStringLiteral(".."), capturePatternPresets().at(1)},
                      RefusedCase{"emptyName", QString(), capturePatternPresets().at(1)},
                      RefusedCase{"nul", QStringLiteral("a") + QChar(u'\0'), capturePatternPresets().at(1)},
                      RefusedCase{"noSetList", QStringLiteral("A"), capturePatternPresets().at(2)},
                      RefusedCase{"absolutePattern", QStringLiteral("A"),
                                  QStringLiteral("/tmp/{Shot shotName}/x")},
                      RefusedCase{"doubleSlash", QStringLiteral("A"), QStringLiteral("{Shot shotName}//x")}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The reason quotes the expanded pattern path, here ../x/../x_0000.raw for preset 1 and the name
// ../x, and names the .. component that is not a folder name.
TEST(ShotFolderErrorTests, SaysWhichNameWasRefused) {
    try {
        folderFor(Shot(1, QStringLiteral("../x")), capturePatternPresets().at(1));
        // Reached only if no error was thrown.
        ADD_FAILURE() << "no error";
    } catch (const ShotFolderError& error) {
        EXPECT_EQ(error.description(),
                  QStringLiteral("The folder of shot “../x” cannot be placed inside the capture folder."));
        EXPECT_EQ(
            error.failureReason(),
            QStringLiteral("The capture pattern gives the path “../x/../x_0000.raw”, in which “..” is not a "
                           "folder name."));
    }
}

// A document with shot "A", a capture folder on disk and, optionally, a document file.
class CachedShotPathTests : public ::testing::Test {
protected:
    // Seeds one shot named A and no files, then reads the row back so shot carries its database
    // id.
    void SetUp() override {
        seedShotsAndFiles(*queue, {{QStringLiteral("A")}}, {});
        shot = queue->read([](Database& db) { return *Shot::all().fetchOne(db); });
    }

    // Points the document's capture folder at the fixture folder on disk; tests that need no
    // capture folder leave it unset.
    void setCaptureFolder() {
        DocumentSettings::setFolder(&DocumentSettings::captureFolder, QUrl::fromLocalFile(capture.path()),
                                    std::nullopt, *queue);
    }

    // Counts the rows of a table, or gives -1 if the count query yields no value.
    std::int64_t rows(const QString& table) {
        return queue->read([&](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT COUNT(*) FROM ") + table).value_or(-1);
        });
    }

    // Declared before queue and shot, so it is destroyed after them and the folder outlives the
    // database.
    FixtureFolder capture;
    std::unique_ptr<Platform::Sql::DatabaseQueue> queue = preparedDocument();
    Shot shot;
};

} // namespace

// On a miss the folder is worked out from the capture folder and the document's pattern, then
// saved as a ShotURL row whose pathExists is true because folder A was made beforehand.
TEST_F(CachedShotPathTests, AMissIsWorkedOutAndStored) {
    setCaptureFolder();
    capture.makeFolder(QStringLiteral("A"));
    const QUrl folder =
        queue->write([&](Database& db) { return cachedShotPath(shot, db, sessionShared(), std::nullopt); });
    EXPECT_EQ(folder, QUrl::fromLocalFile(capture.path(QStringLiteral("A"))));
    const auto row = queue->read([&](Database& db) { return ShotURL::find(shot.id, db); });
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(ShotURL::folderText(row->path), ShotURL::folderText(folder));
    EXPECT_TRUE(row->pathExists);
    // Stored in the form a lookup by folder uses, with or without the trailing "/".
    for (const QString& form : {capture.path(QStringLiteral("A")), capture.path(QStringLiteral("A/"))}) {
        const auto found =
            queue->read([&](Database& db) { return ShotURL::find(QUrl::fromLocalFile(form), db); });
        // Both sides are optional ids, so a lookup that finds no row fails the check instead of
        // dereferencing nothing.
        EXPECT_EQ(found ? std::optional(found->shotlistID) : std::nullopt, shot.id) << form.toStdString();
    }
}

// A stored row is returned as it is, with pathExists false and no capture folder set.
TEST_F(CachedShotPathTests, ACachedRowIsReturnedEvenWhenItsFolderIsGone) {
    const QUrl gone = QUrl::fromLocalFile(QStringLiteral("/nowhere/A"));
    queue->write([&](Database& db) {
        ShotURL row(*shot.id, gone, false);
        Platform::Sql::save(db, row);
    });
    // No capture folder is needed for a cached shot; it comes back in the stored form.
    EXPECT_EQ(
        queue->read([&](Database& db) { return cachedShotPath(shot, db, sessionShared(), std::nullopt); }),
        QUrl(ShotURL::folderText(gone)));
}

// The matchingPattern table starts empty, so the read must add no pattern row and no ShotURL row
// while still giving the folder.
TEST_F(CachedShotPathTests, InsideAReadNothingIsStored) {
    setCaptureFolder();
    ASSERT_EQ(rows(QStringLiteral("matchingPattern")), 0);
    const QUrl folder =
        queue->read([&](Database& db) { return cachedShotPath(shot, db, sessionShared(), std::nullopt); });
    // Folder A was never made, so the answer does not depend on it existing.
    EXPECT_EQ(folder, QUrl::fromLocalFile(capture.path(QStringLiteral("A"))));
    EXPECT_EQ(rows(QStringLiteral("shotURL")), 0);
    EXPECT_EQ(rows(QStringLiteral("matchingPattern")), 0);
}

// No setCaptureFolder call: the missing setting comes out as an ActionError and leaves the shotURL
// table empty.
TEST_F(CachedShotPathTests, WithoutACaptureFolderNothingIsStored) {
    try {
        queue->write([&](Database& db) { return cachedShotPath(shot, db, sessionShared(), std::nullopt); });
        ADD_FAILURE() << "no error";
    } catch (const ActionError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Document settings missing capture folder"));
    }
    EXPECT_EQ(rows(QStringLiteral("shotURL")), 0);
}

// A capture folder that is set but has become a loop of symbolic links is named with
// the reason by the shot-folder location and the metadata pass, as by the index, rather
// than taken for no capture folder.
TEST_F(CachedShotPathTests, ACaptureFolderThatIsALoopOfLinksIsNamedWithTheReason) {
    const QString folder = capture.path(QStringLiteral("Capture"));
    ASSERT_TRUE(QDir().mkpath(folder));
    DocumentSettings::setFolder(&DocumentSettings::captureFolder, QUrl::fromLocalFile(folder), std::nullopt,
                                *queue);
    ASSERT_TRUE(QDir().rmdir(folder));
    ASSERT_EQ(::symlink("Capture", QFile::encodeName(folder).constData()), 0);
    // Three ways into the capture folder: working out a shot path, building a MetadataReader, and
    // building a CaptureFolderIndexer from the settings; each must throw the same
    // CaptureFolderWalkError.
    const std::function<void(Database&)> operations[] = {
        [&](Database& db) { cachedShotPath(shot, db, sessionShared(), std::nullopt); },
        [](Database& db) { MetadataReader reader(db, std::nullopt); },
        [](Database& db) { CaptureFolderIndexer indexer(DocumentSettings::find(db, std::nullopt)); },
    };
    for (const auto& operation : operations) {
        try {
            queue->write(operation);
            ADD_FAILURE() << "no error";
        } catch (const CaptureFolderWalkError& error) {
            EXPECT_EQ(error.folder(), folder);
            EXPECT_EQ(error.code(), ELOOP);
            EXPECT_EQ(error.failureReason(), QStringLiteral("Its path goes round in a circle of links."));
        } catch (const std::exception& error) {
            ADD_FAILURE() << Platform::describe(error).toStdString();
        }
    }
    EXPECT_EQ(rows(QStringLiteral("shotURL")), 0);
}

// The name is changed in the table directly and the shot read again, so cachedShotPath sees
// ../escape and must store no row.
TEST_F(CachedShotPathTests, ARefusedFolderIsNeitherStoredNorCreated) {
    setCaptureFolder();
    queue->write([](Database& db) { db.execute(QStringLiteral("UPDATE shotlist SET name = '../escape'")); });
    shot = queue->read([](Database& db) { return *Shot::all().fetchOne(db); });
    EXPECT_THROW(
        queue->write([&](Database& db) { return cachedShotPath(shot, db, sessionShared(), std::nullopt); }),
        ShotFolderError);
    EXPECT_EQ(rows(QStringLiteral("shotURL")), 0);
}

// The name of the document file without its extension, Spring from Spring.shotlist, fills
// {DocName}, and the folder is the pattern less its file-name part.
TEST_F(CachedShotPathTests, TheDocumentNameComesFromTheDocumentFile) {
    setCaptureFolder();
    setCapturePattern(
        *queue, QStringLiteral("{DocName}/{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"));
    const QUrl document = QUrl::fromLocalFile(QStringLiteral("/Documents/Spring.shotlist"));
    EXPECT_EQ(queue->write([&](Database& db) { return cachedShotPath(shot, db, sessionShared(), document); }),
              QUrl::fromLocalFile(capture.path(QStringLiteral("Spring/A"))));
}

// Folders named CaptureOne, the extra name passed in, here Test, and hidden folders are pruned
// with everything inside them at any depth; a link to a folder is not listed, while a folder
// holding a file is.
TEST(ShotFolderListingTests, ListsNestedFoldersPrunedLikeTheIndexer) {
    FixtureFolder capture;
    for (const QString& folder :
         {QStringLiteral("A/Selects"), QStringLiteral("CaptureOne/Cache"), QStringLiteral("Test/Inner"),
          QStringLiteral("A/CaptureOne/Settings"), QStringLiteral("A/Test"), QStringLiteral(".hidden/Inside"),
          QStringLiteral("B")}) {
        capture.makeFolder(folder);
    }
    capture.write(QStringLiteral("A/A_0001.IIQ"));
    ASSERT_TRUE(QFile::link(capture.path(QStringLiteral("A")), capture.path(QStringLiteral("Link"))));

    // The second argument names one more folder to prune; std::nullopt leaves only the fixed
    // rules.
    std::vector<ListedFolder> listed =
        shotFolders(QUrl::fromLocalFile(capture.path()), QStringLiteral("Test"));
    QStringList paths;
    for (const ListedFolder& folder : listed) {
        paths << folder.relativePath;
        // Each entry's url is the capture folder joined with its relative path.
        EXPECT_EQ(folder.url(), QUrl::fromLocalFile(capture.path(folder.relativePath)));
    }
    // Each folder comes before what it holds.
    EXPECT_LT(paths.indexOf(QStringLiteral("A")), paths.indexOf(QStringLiteral("A/Selects")));
    // Sorted only after the parent-first check, so the comparison ignores any other listing order.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("A"), QStringLiteral("A/Selects"), QStringLiteral("B")}));

    // A capture folder that does not exist lists nothing instead of throwing.
    EXPECT_TRUE(
        shotFolders(QUrl::fromLocalFile(capture.path(QStringLiteral("missing"))), std::nullopt).empty());
    const auto withoutTest = shotFolders(QUrl::fromLocalFile(capture.path()), std::nullopt);
    EXPECT_EQ(withoutTest.size(), 6u); // A, A/Selects, A/Test, B, Test, Test/Inner
}
