/*
 * Runs the document queries against QueryFixture's sample shotlist and checks their values and how
 * QueryObserver and PresenceObserver follow commits. The fixture holds the shots Dropped, Empty,
 * Look 2 and Look 10, with three files in Look 2, one each in Look 10 and Dropped, and two
 * unassigned files. It also holds output rows of the patterns JPEG and Web "JPEG", and most
 * expectations below are counts traced from that data. Observer tests wait for deliveries with
 * Testing::waitUntil, since values arrive after setQuery returns.
 */
#include "app/data/queries/CaptureFileOutputs.h"
#include "app/data/queries/CaptureFileQueries.h"
#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/data/queries/ShotURLQuery.h"
#include "app/data/tests/Printers.h"
#include "app/data/tests/QueryFixture.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/DatabaseError.h"
#include "platform/testing/TestEnvironment.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace Tessery;
using namespace Keelstone;
using Platform::Sql::Database;

namespace {

// Gives each test a fresh fixture and a helper that runs one query's fetch inside a read of its
// document.
class DocumentQueries : public ::testing::Test {
protected:
    template <typename Query>
    typename Query::Value fetch(const Query& query) {
        return fixture.document->read([&](Database& db) { return query.fetch(db); });
    }

    QueryTesting::QueryFixture fixture;
};

// Shot names in row order, so an ordering can be compared in one assertion.
QStringList shotNames(const RowSnapshot<ShotInfo>& infos) {
    QStringList names;
    for (const ShotInfo& info : infos) {
        names << info.shot.name;
    }
    return names;
}

// File paths in row order, the form every file-list expectation below compares.
QStringList paths(const CaptureFileShotQuery::Value& files) {
    QStringList result;
    for (const CaptureFileStatus& file : files) {
        result << file.captureFile.path;
    }
    return result;
}

// Look 2 has three files but five output rows; its file count of 3 and size sum of 30 show that
// files are not counted once per output row. Its output counts hold existing outputs per pattern:
// 2 of 3 JPEG rows and 1 of 2 Web rows.
TEST_F(DocumentQueries, ShotOverviewCountsEachFileOnceWhateverItsOutputRows) {
    const auto infos = fetch(ShotInfoQuery{shotInfoDefaultSortOrder()});
    // The overview's default order puts Look 2 before Look 10, so infos[2] and infos[3] below are
    // those shots.
    ASSERT_EQ(shotNames(infos), (QStringList{"Dropped", "Empty", "Look 2", "Look 10"}));
    const ShotInfo& look2 = infos[2];
    EXPECT_EQ(look2.captureFileCount, 3);
    EXPECT_EQ(look2.captureFileFileSizeSum, 30);
    EXPECT_EQ(look2.ratedFiles, 2); // a rating of 7 is rated too
    EXPECT_EQ(look2.taggedFiles, 2);
    EXPECT_EQ(look2.outputCounts, (std::map<QString, std::int64_t>{{"JPEG", 2}, {"Web \"JPEG\"", 1}}));
    const ShotInfo& look10 = infos[3];
    EXPECT_EQ(look10.captureFileCount, 1);
    EXPECT_EQ(look10.captureFileFileSizeSum, 20);
    EXPECT_TRUE(look10.outputCounts.empty());
    const ShotInfo& empty = infos[1];
    EXPECT_EQ(empty.captureFileCount, 0);
    EXPECT_EQ(empty.captureFileFileSizeSum, 0);
    EXPECT_EQ(empty.ratedFiles, 0);
    EXPECT_EQ(empty.taggedFiles, 0);
    EXPECT_TRUE(empty.outputCounts.empty());
    // Dropped comes first, and its one file of size 5 is still summed.
    EXPECT_TRUE(infos[0].shot.dropped());
    EXPECT_EQ(infos[0].captureFileFileSizeSum, 5);
}

TEST_F(DocumentQueries, ShotOverviewWithTwoFullPatternsDividesNothing) {
    fixture.run(QStringLiteral("DELETE FROM outputFile"));
    // Replaces the outputs with one existing row for each of Look 2's three files and both
    // patterns. That makes six rows, yet the file figures stay 3 and 30 and each pattern counts 3.
    for (const std::int64_t file : {fixture.a1, fixture.a2, fixture.a10}) {
        for (const std::int64_t pattern : {fixture.jpeg, fixture.web}) {
            fixture.run(QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, "
                                       "matchingPatternId) VALUES (?, 1, ?, ?)"),
                        {QStringLiteral("%1/%2").arg(pattern).arg(file), file, pattern});
        }
    }
    const auto infos = fetch(ShotInfoQuery{shotInfoDefaultSortOrder()});
    const ShotInfo& look2 = infos[2];
    EXPECT_EQ(look2.captureFileCount, 3);
    EXPECT_EQ(look2.captureFileFileSizeSum, 30);
    EXPECT_EQ(look2.ratedFiles, 2);
    EXPECT_EQ(look2.taggedFiles, 2);
    EXPECT_EQ(look2.outputCounts, (std::map<QString, std::int64_t>{{"JPEG", 3}, {"Web \"JPEG\"", 3}}));
}

TEST_F(DocumentQueries, ShotOverviewWithoutOutputPatternsHasNoProcessedColumns) {
    // With no output patterns the overview still lists all four shots, with no per-pattern counts.
    fixture.run(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput"));
    const auto infos = fetch(ShotInfoQuery{shotInfoDefaultSortOrder()});
    ASSERT_EQ(infos.size(), 4U);
    EXPECT_EQ(infos[2].captureFileCount, 3);
    EXPECT_TRUE(infos[2].outputCounts.empty());
}

TEST_F(DocumentQueries, ShotOverviewSortsByAQuotedPatternColumn) {
    // Look 2 alone has a Web output, so it leads the reverse order and the others follow by name.
    // By size, the sums 30, 20, 5 and 0 run downward.
    const auto byWeb =
        fetch(ShotInfoQuery{{{ShotInfo::Columns::output(QStringLiteral("Web \"JPEG\"")), SortOrder::reverse},
                             {ShotInfo::Columns::shotName, SortOrder::forward}}});
    EXPECT_EQ(shotNames(byWeb), (QStringList{"Look 2", "Dropped", "Empty", "Look 10"}));
    const auto bySize =
        fetch(ShotInfoQuery{{{ShotInfo::Columns::captureFileFileSizeSum, SortOrder::reverse}}});
    EXPECT_EQ(shotNames(bySize), (QStringList{"Look 2", "Look 10", "Dropped", "Empty"}));
}

TEST_F(DocumentQueries, PatternNameCannotChangeTheStatement) {
    // The pattern name carries a double quote and statement text; used as a sort column, it stays
    // a name. The query still gives four rows, and Look 2's count reads under that name.
    fixture.run(QStringLiteral("UPDATE matchingPattern SET name = ? WHERE id = ?"),
                {QStringLiteral("x\" FROM shotlist; DROP TABLE shotlist; --"), fixture.web});
    const auto infos = fetch(ShotInfoQuery{
        {{ShotInfo::Columns::output(QStringLiteral("x\" FROM shotlist; DROP TABLE shotlist; --")),
          SortOrder::forward}}});
    ASSERT_EQ(infos.size(), 4U);
    // A second, plain fetch shows the shotlist table still holds its four shots.
    EXPECT_EQ(fetch(ShotInfoQuery{}).size(), 4U);
    const auto look2 = std::find_if(infos.begin(), infos.end(), [](const ShotInfo& info) {
        return info.shot.name == QStringLiteral("Look 2");
    });
    EXPECT_EQ(look2->outputCounts.at(QStringLiteral("x\" FROM shotlist; DROP TABLE shotlist; --")), 1);
}

TEST_F(DocumentQueries, FilesOfOneShotWithOutputStatus) {
    // Output status per pattern follows the fixture's rows: A_1 has both outputs, A_2's Web output
    // is marked missing, and A_10's JPEG row exists but reads false.
    const auto files = fetch(CaptureFileShotQuery{fixture.look2, captureFileStatusDefaultSortOrder(), false});
    ASSERT_EQ(paths(files), (QStringList{"Look 2/A_1.IIQ", "Look 2/A_2.IIQ", "Look 2/A_10.IIQ"}));
    EXPECT_EQ(files[0].outputStatus.toStdMap(),
              (std::map<QString, bool>{{"JPEG", true}, {"Web \"JPEG\"", true}}));
    EXPECT_EQ(files[1].outputStatus.toStdMap(),
              (std::map<QString, bool>{{"JPEG", true}, {"Web \"JPEG\"", false}}));
    // No Web row at all: nothing of that pattern is missing.
    EXPECT_EQ(files[2].outputStatus.toStdMap(),
              (std::map<QString, bool>{{"JPEG", false}, {"Web \"JPEG\"", true}}));

    // With missingOutputOnly set, only files with a false entry remain: A_2 and A_10.
    const auto missing =
        fetch(CaptureFileShotQuery{fixture.look2, captureFileStatusDefaultSortOrder(), true});
    EXPECT_EQ(paths(missing), (QStringList{"Look 2/A_2.IIQ", "Look 2/A_10.IIQ"}));

    // Every file, the unassigned ones included, with numbers in paths compared by value: A_2
    // before A_10, and IMG_2 before IMG_10.
    const auto all = fetch(CaptureFileShotQuery{std::nullopt, captureFileStatusDefaultSortOrder(), false});
    EXPECT_EQ(paths(all), (QStringList{"Dropped/E_1.IIQ", "Look 2/A_1.IIQ", "Look 2/A_2.IIQ",
                                       "Look 2/A_10.IIQ", "Look 10/D_1.IIQ", "u/IMG_2.IIQ", "u/IMG_10.IIQ"}));
}

// A limited query reads the head of the list the whole query gives, in its order and
// under its filter; where the order or filter needs the outputs, it reads every row.
TEST_F(DocumentQueries, TheFirstScreenfulIsTheHeadOfTheWholeList) {
    using Columns = CaptureFileStatus::Columns;
    struct Case {
        const char* what;
        CaptureFileShotQuery query;
        // Whether limitsRows() is expected to be true: it is false where the filter or the order
        // depends on outputs, so every row is read.
        bool limits;
    };
    const std::vector<CaptureFileStatusComparator> bySizeDown{{Columns::fileSize, SortOrder::reverse},
                                                              {Columns::path, SortOrder::forward}};
    const Case cases[] = {
        {"all files, default order", {std::nullopt, captureFileStatusDefaultSortOrder(), false}, true},
        {"all files, by size down", {std::nullopt, bySizeDown, false}, true},
        {"one shot", {fixture.look2, captureFileStatusDefaultSortOrder(), false}, true},
        {"missing output only", {std::nullopt, captureFileStatusDefaultSortOrder(), true}, false},
        {"by an output column",
         {std::nullopt, {{Columns::output(QStringLiteral("JPEG")), SortOrder::forward}}, false},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList whole = paths(fetch(c.query));
        ASSERT_GE(whole.size(), 2);
        // A limit of 0 gives an empty head, and 100, beyond the list, gives the whole list;
        // queries that cannot limit ignore the limit.
        for (const int limit : {0, 1, 2, 100}) {
            CaptureFileShotQuery limited = c.query;
            limited.limit = limit;
            EXPECT_EQ(limited.limitsRows(), c.limits);
            const QStringList expected = c.limits ? whole.mid(0, limit) : whole;
            EXPECT_EQ(paths(fetch(limited)), expected) << limit;
        }
    }
}

TEST_F(DocumentQueries, UnassignedFilesByPathWithoutShotNames) {
    // Unassigned files carry no shot name or nickname, and IMG_2 sorts before IMG_10.
    const auto files = fetch(CaptureFileUnassignedShots{});
    ASSERT_EQ(files.size(), 2U);
    EXPECT_EQ(files[0].captureFile.path, QStringLiteral("u/IMG_2.IIQ"));
    EXPECT_EQ(files[1].captureFile.path, QStringLiteral("u/IMG_10.IIQ"));
    EXPECT_FALSE(files[0].name.has_value());
    EXPECT_FALSE(files[0].nickname.has_value());
    const auto reversed =
        fetch(CaptureFileUnassignedShots{{{CaptureFileInfo::Columns::path, SortOrder::reverse}}});
    EXPECT_EQ(reversed, files);
}

TEST_F(DocumentQueries, RatingAndColorCounts) {
    const StarRatingCounts all = fetch(CaptureFileTotalsQuery{}).files.starRatings;
    // Of the seven files, four are rated zero, one has three stars and one has five; the rating of
    // 7 falls in no column.
    EXPECT_EQ(all.zero, 4);
    EXPECT_EQ(all.three, 1);
    EXPECT_EQ(all.five, 1);
    EXPECT_EQ(all.total(), 6); // the rating of 7 is in none of the columns
    const StarRatingCounts look2 = fetch(CaptureFileTotalsQuery{{fixture.look2}}).files.starRatings;
    EXPECT_EQ(look2.total(), 2);
    // A scope holding only an absent id matches no file, so every rating count is 0.
    EXPECT_EQ(fetch(CaptureFileTotalsQuery{{std::nullopt}}).files.starRatings.total(), 0);

    const ColorTagCounts colors = fetch(CaptureFileTotalsQuery{}).files.colorTags;
    // Colour tag counts per tag for all files; Look 10's single file has one tag.
    EXPECT_EQ(colors, ColorTagCounts(4, 1, 0, 0, 0, 1, 0, 1));
    EXPECT_EQ(fetch(CaptureFileTotalsQuery{{fixture.look10}}).files.colorTags,
              ColorTagCounts(0, 0, 0, 0, 0, 0, 0, 1));
}

TEST_F(DocumentQueries, SizesAndCounts) {
    const CaptureFileFigures all = fetch(CaptureFileTotalsQuery{});
    // The 355 includes the unassigned files; the assignedCount of 5 is Look 2's three files plus
    // one each in Look 10 and Dropped.
    EXPECT_EQ(all.files.fileSize, 355); // unassigned files included
    EXPECT_EQ(all.assignedCount, 5);
    EXPECT_EQ(all.unassignedCount, 2);
    const CaptureFileFigures look10 = fetch(CaptureFileTotalsQuery{{fixture.look10}});
    EXPECT_EQ(look10.files.fileSize, 20);
    EXPECT_EQ(look10.unassignedCount, 2); // the document's, whatever the list
    const CaptureFileFigures absent = fetch(CaptureFileTotalsQuery{{std::nullopt}});
    EXPECT_EQ(absent.files.fileSize, 0);
    EXPECT_EQ(absent.assignedCount, 0);
    // Look 2 and Look 10 together give 3 + 1 = 4 assigned files.
    EXPECT_EQ(fetch(CaptureFileTotalsQuery{{fixture.look2, fixture.look10}}).assignedCount, 4);
    // A_2 and A_10 are the files missing an output.
    EXPECT_EQ(fetch(CaptureFileMissingOutputCount{}), 2);
    EXPECT_EQ(fetch(CaptureFileUnassignedShotCount{}), 2);
}

TEST_F(DocumentQueries, PatternsAndOutputFiles) {
    QStringList outputs;
    // MatchingPatternQuery{true} lists the output patterns; false lists the one other pattern.
    for (const MatchingPattern& pattern : fetch(MatchingPatternQuery{true})) {
        outputs << pattern.name;
    }
    EXPECT_EQ(outputs, (QStringList{"JPEG", "Web \"JPEG\""}));
    EXPECT_EQ(fetch(MatchingPatternQuery{false}).size(), 1U);
    EXPECT_EQ(fetch(PatternPresence{fixture.jpeg})->name, QStringLiteral("JPEG"));
    // An unknown id and no id both read as absent rather than as an error.
    EXPECT_EQ(fetch(PatternPresence{999}), std::nullopt);
    EXPECT_EQ(fetch(PatternPresence{std::nullopt}), std::nullopt);

    // a1's Web output row is found by file and pattern; d1 has no JPEG row.
    EXPECT_EQ(fetch(OutputFileQuery{fixture.a1, fixture.web})->path, QStringLiteral("web/A_1.jpg"));
    EXPECT_FALSE(fetch(OutputFileQuery{fixture.d1, fixture.jpeg}).has_value());
    // There are five output rows in all, three of them existing; Look 2 has 3 JPEG rows, 2 of them
    // existing.
    EXPECT_EQ(fetch(OutputFileFileCountQuery{}), 5);
    EXPECT_EQ(fetch(OutputFileFileCountQuery{std::nullopt, std::nullopt, true}), 3);
    EXPECT_EQ(fetch(OutputFileFileCountQuery{fixture.look2, fixture.jpeg, true}), 2);
    EXPECT_EQ(fetch(OutputFileFileCountQuery{fixture.look2, fixture.jpeg, false}), 3);
    // Unlike the presence queries, a count scoped to an unknown shot throws RecordNotFoundError.
    EXPECT_THROW(fetch(OutputFileFileCountQuery{999, std::nullopt, false}),
                 Platform::Sql::RecordNotFoundError);
}

// The output files of the files asked about, by file and pattern: a file asked about
// without a row of a pattern has none, a file not asked about is unknown.
TEST_F(DocumentQueries, OutputFilesOfSomeCaptureFiles) {
    // Only a1, a10 and d1 are asked about, so a2 is unknown below.
    const CaptureFileOutputs outputs = fetch(CaptureFileOutputsQuery{{fixture.a1, fixture.a10, fixture.d1}});
    struct Case {
        std::int64_t file;
        std::optional<std::int64_t> pattern;
        std::optional<QString> path;
        bool known;
    };
    // Known but absent: a10's Web output, d1's JPEG output, and a1 asked with no pattern; a2 was
    // not asked about.
    const Case cases[] = {
        {fixture.a1, fixture.jpeg, QStringLiteral("jpeg/A_1.jpg"), true},
        {fixture.a1, fixture.web, QStringLiteral("web/A_1.jpg"), true},
        {fixture.a10, fixture.jpeg, QStringLiteral("jpeg/A_10.jpg"), true},
        {fixture.a10, fixture.web, std::nullopt, true},
        {fixture.d1, fixture.jpeg, std::nullopt, true},
        {fixture.a1, std::nullopt, std::nullopt, true},
        {fixture.a2, fixture.jpeg, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.pattern.value_or(-1));
        // Gives nullopt for a file not asked about; otherwise it gives a Presence that exists only
        // with a matching row, which then holds the record.
        const auto presence = outputs.presence(c.file, c.pattern);
        ASSERT_EQ(presence.has_value(), c.known);
        if (!presence) {
            continue;
        }
        EXPECT_EQ(presence->exists(), c.path.has_value());
        if (c.path) {
            EXPECT_EQ(presence->record()->path, *c.path);
            EXPECT_EQ(presence->record()->captureFileID, c.file);
        }
    }
    // Asking about no files gives an empty result.
    EXPECT_EQ(fetch(CaptureFileOutputsQuery{}), CaptureFileOutputs());
}

TEST_F(DocumentQueries, SidebarShotsInMatchingOrderWithCounts) {
    // The sidebar order puts Look 10 before Look 2, unlike the overview; Look 2 has 3 files and 3
    // output files.
    const auto shots = fetch(ShotQuery{});
    QStringList names;
    for (const auto& shot : shots) {
        names << shot.shot.name;
    }
    EXPECT_EQ(names, (QStringList{"Dropped", "Empty", "Look 10", "Look 2"}));
    EXPECT_EQ(shots[3].captureFileCount, 3);
    EXPECT_EQ(shots[3].outputFileCount, 3);
    EXPECT_EQ(shots[1].captureFileCount, 0);
    // The group key is the raw status, the 0x1f separator and the display name; Dropped's status
    // is 1024 and Empty's is 0.
    EXPECT_EQ(shots[0].statusGroupKey(), QStringLiteral("1024\x1f") + QStringLiteral("Dropped"));
    EXPECT_EQ(shots[1].statusGroupKey(), QStringLiteral("0\x1f") + QStringLiteral("Not Shot"));
}

TEST_F(DocumentQueries, ShotPresenceSettingsAndCounts) {
    EXPECT_EQ(fetch(ShotPresenceQuery{fixture.look10})->name, QStringLiteral("Look 10"));
    EXPECT_FALSE(fetch(ShotPresenceQuery{std::nullopt}).has_value());
    EXPECT_FALSE(fetch(ShotPresenceQuery{999}).has_value());
    // Three undropped shots, one each not shot, shot and in progress, none completed, and one
    // dropped shot.
    EXPECT_EQ(fetch(ShotlistCountsQuery{}), ShotlistCounts(3, 1, 1, 1, 0, 1));
    EXPECT_FALSE(fetch(ShotlistEmptyQuery{}));
    // Repeated calls to defaultValue give the same document id.
    EXPECT_EQ(DocumentSettingsQuery::defaultValue().documentID,
              DocumentSettingsQuery::defaultValue().documentID);
    EXPECT_TRUE(DocumentSettingsQuery::defaultValue().autoMetadataImport);
    EXPECT_FALSE(fetch(DocumentSettingsQuery{}).captureFolder.has_value());
}

TEST_F(DocumentQueries, WizardOutputPatternIsStoredOneOrAnUnsavedDefault) {
    for (int call = 0; call < 2; ++call) {
        // Runs twice to show the read returns an unsaved default with no id and stores nothing;
        // the output patterns still number 2.
        const MatchingPattern pattern =
            fixture.document->read([](Database& db) { return wizardOutputPattern(db); });
        EXPECT_EQ(pattern,
                  MatchingPattern(std::nullopt, QStringLiteral("Recipe name"), QString(), true, true));
    }
    EXPECT_EQ(fetch(MatchingPatternQuery{true}).size(), 2U);
    fixture.run(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                               "VALUES ('Wizard', '{Filename}', 1, 1)"));
    EXPECT_EQ(fixture.document->read([](Database& db) { return wizardOutputPattern(db); }).name,
              QStringLiteral("Wizard"));
    // A bare in-memory database without the document's tables still gets the default.
    const auto bare = Platform::Sql::DatabaseQueue::inMemory();
    EXPECT_EQ(bare->read([](Database& db) { return wizardOutputPattern(db); }).name,
              QStringLiteral("Recipe name"));
}

// Observation

TEST_F(DocumentQueries, RefetchesAfterARelevantCommitOnly) {
    QueryObserver<CaptureFileUnassignedShotCount> observer(*fixture.document);
    // Before setQuery the observer holds the value type's default of 0.
    EXPECT_EQ(observer.value(), 0);
    observer.setQuery({});
    // The first delivery is the initial fetch: two unassigned files.
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.deliveries() == 1; }));
    EXPECT_EQ(observer.value(), 2);
    // An unrelated commit first, then a relevant one: values arrive in order, so a
    // refetch for the first would show as a second delivery.
    fixture.run(QStringLiteral("INSERT INTO sidebarGroupState (groupPath, state, mode) VALUES ('x', 0, 0)"));
    fixture.run(QStringLiteral("INSERT INTO captureFile (path, fileSize) VALUES ('u/IMG_3.IIQ', 1)"));
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.value() == 3; }));
    // Exactly two deliveries: the first fetch and the refetch after the insert.
    EXPECT_EQ(observer.deliveries(), 2);
}

TEST_F(DocumentQueries, ShotOverviewRefetchesAfterAFileInsert) {
    QueryObserver<ShotInfoQuery> observer(*fixture.document);
    observer.setQuery({shotInfoDefaultSortOrder()});
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.deliveries() == 1; }));
    fixture.run(
        QStringLiteral("INSERT INTO captureFile (path, fileSize, shotlistId) VALUES ('Empty/1.IIQ', 7, ?)"),
        {fixture.empty});
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.deliveries() == 2; }));
    // Empty, second in the overview's order, now sums the new file's size of 7.
    EXPECT_EQ(observer.value()[1].captureFileFileSizeSum, 7);
}

TEST_F(DocumentQueries, EqualQueryKeepsTheObservationAndAChangedOneRestarts) {
    QueryObserver<CaptureFileShotQuery> observer(*fixture.document);
    // setQuery returns true when the query differs and restarts the observation; an equal query
    // returns false and keeps it.
    EXPECT_TRUE(observer.setQuery({fixture.look2, captureFileStatusDefaultSortOrder(), false}));
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.deliveries() == 1; }));
    EXPECT_EQ(observer.value().size(), 3U);
    EXPECT_FALSE(observer.setQuery({fixture.look2, captureFileStatusDefaultSortOrder(), false}));
    EXPECT_TRUE(observer.setQuery({fixture.look2, captureFileStatusDefaultSortOrder(), true}));
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.deliveries() == 2; }));
    // The restarted query, with missing output only, gives A_2 and A_10.
    EXPECT_EQ(observer.value().size(), 2U);

    QueryObserver<CaptureFileUnassignedShots> unassigned(*fixture.document);
    unassigned.setQuery({});
    ASSERT_TRUE(::Testing::waitUntil([&] { return unassigned.deliveries() == 1; }));
    EXPECT_TRUE(unassigned.setQuery({{{CaptureFileInfo::Columns::fileSize, SortOrder::reverse}}}));
    ASSERT_TRUE(::Testing::waitUntil([&] { return unassigned.deliveries() == 2; }));
    // By size downward, IMG_2 leads.
    EXPECT_EQ(unassigned.value().front().captureFile.path, QStringLiteral("u/IMG_2.IIQ"));
}

TEST_F(DocumentQueries, ValuesReachObserversOnTheMainThreadOnly) {
    QueryObserver<CaptureFileTotalsQuery> observer(*fixture.document);
    std::vector<bool> onMain;
    observer.onChange = [&](const CaptureFileFigures&) { onMain.push_back(Platform::isMainThread()); };
    observer.setQuery({});
    ASSERT_TRUE(::Testing::waitUntil([&] { return onMain.size() == 1; }));
    // The commit comes from another thread, yet each onChange call is recorded as on the main
    // thread.
    std::thread writer([&] {
        fixture.run(QStringLiteral("UPDATE captureFile SET shotlistId = ? WHERE path = 'u/IMG_2.IIQ'"),
                    {fixture.empty});
    });
    writer.join();
    ASSERT_TRUE(::Testing::waitUntil([&] { return onMain.size() == 2; }));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
    // Moving IMG_2 into Empty raises the assigned count from 5 to 6.
    EXPECT_EQ(observer.value().assignedCount, 6);
}

TEST_F(DocumentQueries, AFailedFetchReachesTheObserverLoggedAndNeverPrinted) {
    // The bare database lacks the document's tables, so the overview's fetch fails.
    const auto bare = Platform::Sql::DatabaseQueue::inMemory();
    Platform::LogCapture log(QStringLiteral("Tessery"));
    ::testing::internal::CaptureStdout();
    QueryObserver<ShotInfoQuery> observer(*bare);
    std::exception_ptr error;
    observer.onError = [&](std::exception_ptr failure) { error = failure; };
    observer.setQuery({shotInfoDefaultSortOrder()});
    // The failure arrives through onError; it is logged, not printed to standard output, and no
    // value is delivered.
    ASSERT_TRUE(::Testing::waitUntil([&] { return error != nullptr; }));
    EXPECT_TRUE(::testing::internal::GetCapturedStdout().empty());
    EXPECT_THROW(std::rethrow_exception(error), Platform::Sql::DatabaseError);
    EXPECT_EQ(observer.deliveries(), 0);
    EXPECT_TRUE(observer.value().empty());
    ASSERT_FALSE(log.messages().isEmpty());
    // The log message starts with the failing query's type name.
    EXPECT_TRUE(log.messages().back().startsWith(QStringLiteral("Failed to fetch ShotInfo.Query: ")));
}

TEST_F(DocumentQueries, PresenceGoesFromMissingToExistsToGoneKeepingTheRecord) {
    PresenceObserver<ShotPresenceQuery> observer(*fixture.document);
    // Before any query the presence is missing.
    EXPECT_EQ(observer.presence().state(), Presence<Shot>::State::missing);
    observer.setQuery({fixture.look10});
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.presence().exists(); }));
    fixture.run(QStringLiteral("DELETE FROM shotlist WHERE id = ?"), {fixture.look10});
    // After the delete the state is gone, not missing, and the last record is kept.
    ASSERT_TRUE(
        ::Testing::waitUntil([&] { return observer.presence().state() == Presence<Shot>::State::gone; }));
    EXPECT_EQ(observer.presence().record()->name, QStringLiteral("Look 10"));

    PresenceObserver<ShotPresenceQuery> none(*fixture.document);
    // No id gives one delivery whose state is missing; it never exists.
    none.setQuery({std::nullopt});
    ASSERT_TRUE(::Testing::waitUntil([&] { return none.deliveries() == 1; }));
    EXPECT_EQ(none.presence().state(), Presence<Shot>::State::missing);
}

// The shot-folder cache is a temporary table of the connection: its rows change
// with the folders on disk, and the folder items of the context menu follow them.
TEST_F(DocumentQueries, ShotFolderPresenceFollowsTheCachedRow) {
    PresenceObserver<ShotURLQuery> observer(*fixture.document);
    observer.setQuery({fixture.look10});
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.deliveries() == 1; }));
    // No cached row yet, so the presence is missing.
    EXPECT_EQ(observer.presence().state(), Presence<ShotURL>::State::missing);

    const QString folder = QStringLiteral("file:///Shoot/Look%2010/");
    fixture.run(QStringLiteral("INSERT INTO shotURL (shotlistID, path, pathExists) VALUES (?, ?, 0)"),
                {fixture.look10, folder});
    // An inserted cache row turns missing into exists, with the row's pathExists of 0.
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.presence().exists(); }));
    EXPECT_FALSE(observer.presence().record()->pathExists);
    fixture.run(QStringLiteral("UPDATE shotURL SET pathExists = 1 WHERE shotlistID = ?"), {fixture.look10});
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.presence().record()->pathExists; }));
    // The stored path comes back as a QUrl equal to the percent-encoded folder.
    EXPECT_EQ(observer.presence().record()->path, QUrl(folder));

    fixture.run(QStringLiteral("DELETE FROM shotURL"), {});
    ASSERT_TRUE(
        ::Testing::waitUntil([&] { return observer.presence().state() == Presence<ShotURL>::State::gone; }));
    // Gone keeps the last record seen, with pathExists already 1.
    EXPECT_TRUE(observer.presence().record()->pathExists);

    // Another shot's row, and no id at all, match nothing.
    fixture.run(QStringLiteral("INSERT INTO shotURL (shotlistID, path, pathExists) VALUES (?, ?, 1)"),
                {fixture.look2, folder});
    // The lookup is by shot id, so Look 2's row does not answer for Look 10.
    EXPECT_FALSE(fetch(ShotURLQuery{fixture.look10}).has_value());
    EXPECT_FALSE(fetch(ShotURLQuery{std::nullopt}).has_value());
    EXPECT_TRUE(fetch(ShotURLQuery{fixture.look2}).has_value());
}

TEST_F(DocumentQueries, DeletedPatternIsGoneWithoutAnError) {
    PresenceObserver<PatternPresence> observer(*fixture.document);
    std::exception_ptr error;
    observer.onError = [&](std::exception_ptr failure) { error = failure; };
    observer.setQuery({fixture.web});
    ASSERT_TRUE(::Testing::waitUntil([&] { return observer.presence().exists(); }));
    fixture.run(QStringLiteral("DELETE FROM matchingPattern WHERE id = ?"), {fixture.web});
    ASSERT_TRUE(::Testing::waitUntil(
        [&] { return observer.presence().state() == Presence<MatchingPattern>::State::gone; }));
    // A deleted pattern reads as gone, and no error reaches onError.
    EXPECT_EQ(error, nullptr);
    // The record kept is the pattern as it was before the delete.
    EXPECT_EQ(observer.presence().record()->name, QStringLiteral("Web \"JPEG\""));
}

} // namespace
