/*
 * Exercises a session worker's report and capture-folder operations against real temporary
 * folders. The helpers at the top seed shots, capture files, a capture pattern and the capture
 * folder through the worker's database write queue. Each test then starts an operation, waits for
 * it with finish, and checks the outcome. The checks cover the window's working flag and raised
 * exporter request, captured log lines, operationWarning and operationWarningWithdrawn signals,
 * and the folders and files left on disk. ShotFolder::components is tested on its own, as the rule
 * that decides which rendered paths may become folders.
 */
#include "app/data/reports/CaptureFileReport.h"
#include "app/data/reports/ShotlistReport.h"
#include "app/document/ShotFolder.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/core/SystemErrorWords.h"
#include "platform/log/LogCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using namespace Tessery;
using DocumentTesting::finish;
using Platform::Sql::Database;

// Returns the new row's id from lastInsertedRowID inside the same write, so the id is the one this
// insert made. An absent set list is stored as a null DatabaseValue, not an empty string.
std::int64_t addShot(SessionWorker& worker, const QString& name, const std::optional<QString>& setList = {}) {
    return worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, setList, status) VALUES (?, ?, 0)"),
                   {name, setList ? Platform::Sql::DatabaseValue(*setList) : Platform::Sql::DatabaseValue()});
        return db.lastInsertedRowID();
    });
}

// Inserts a capture file with size 10, zero rating and zero tag. With no shot, shotlistId is
// stored as null, which is how the loose file in the selection test is made.
void addFile(SessionWorker& worker, const QString& path, std::optional<std::int64_t> shot) {
    worker.dbQueue().write([&](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                           "VALUES (?, 10, 0, 0, ?)"),
            {path, shot ? Platform::Sql::DatabaseValue(*shot) : Platform::Sql::DatabaseValue()});
    });
}

// Deletes every pattern with isOutput = 0 before creating the new one, so the created pattern does
// not sit beside an earlier capture pattern. The default name is "Capture"; one test passes
// "Studio" because the {OutputPattern} token is expected to render it.
void setCapturePattern(SessionWorker& worker, const QString& pattern,
                       const QString& name = QStringLiteral("Capture")) {
    worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 0"));
        Keelstone::MatchingPattern::create(name, pattern, false, false, db);
    });
}

// Stores the folder as a local file URL through DocumentSettings::setFolder, passing the worker's
// base URL and queue along.
void setCaptureFolder(SessionWorker& worker, const QString& folder) {
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(folder), worker.baseURL(), worker.dbQueue());
}

// Both files and folders are listed, without "." and "..", and sorted by name, so the result can
// be compared with a fixed QStringList.
QStringList entries(const QString& folder) {
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        found << info.fileName();
    }
    return found;
}

// The seed data has three capture files: "One/1.IIQ" under shot One, "Two/2.IIQ" under shot Two,
// and "loose.IIQ" with no shot. Only One/1.IIQ gets an output row, with fileExists 0, so it is the
// single file with missing output.
TEST(ReportPreparationTest, TheCaptureFileReportFollowsTheSelection) {
    Platform::assertMainThread();
    SessionWorker worker(false);
    const std::int64_t one = addShot(worker, QStringLiteral("One"));
    const std::int64_t two = addShot(worker, QStringLiteral("Two"));
    addFile(worker, QStringLiteral("One/1.IIQ"), one);
    addFile(worker, QStringLiteral("Two/2.IIQ"), two);
    addFile(worker, QStringLiteral("loose.IIQ"), std::nullopt);
    worker.dbQueue().write([](Database& db) {
        const auto jpeg = Keelstone::MatchingPattern::create(
            QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true, false, db);
        db.execute(
            QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) "
                           "SELECT '1.jpg', 0, id, ? FROM captureFile WHERE path = 'One/1.IIQ'"),
            {*jpeg.id});
    });
    // rows is the expected reportData size, shotName the expected shotName(), and missingOnly the
    // expected missingOutputOnly() of the prepared report.
    struct Case {
        ContentViewSelection selection;
        std::size_t rows;
        std::optional<QString> shotName;
        bool missingOnly;
    };
    using Kind = ContentViewSelection::Kind;
    // Worked expectations: shot Two keeps its one file. The missing-output section keeps only
    // One/1.IIQ and sets missingOnly. The unassigned and overview sections both yield all 3 files,
    // so only the shot and missing-output selections narrow the rows here.
    const Case cases[] = {
        {ContentViewSelection::shot(two), 1, QStringLiteral("Two"), false},
        {ContentViewSelection::section(Kind::missingOutput), 1, std::nullopt, true},
        {ContentViewSelection::section(Kind::unassigned), 3, std::nullopt, false},
        {ContentViewSelection::section(Kind::overview), 3, std::nullopt, false},
    };
    for (const Case& item : cases) {
        worker.window().setNavigation(item.selection);
        // The exporter request is lowered first, so the check after finish proves that this
        // preparation raised it.
        worker.window().setRaised(WindowRequest::presentReportExporter, false);
        Platform::assertMainThread();
        const auto prepared = worker.reports().prepareCaptureFileReport();
        // The working flag is already up when prepareCaptureFileReport returns, before finish
        // waits for the task; it is down again afterwards.
        EXPECT_TRUE(worker.window().working());
        finish(prepared);
        EXPECT_FALSE(worker.window().working());
        ASSERT_TRUE(worker.reports().shotlistReport());
        // A reference dynamic_cast throws std::bad_cast if the report is not a CaptureFileReport,
        // which fails the test instead of reading a wrong type.
        const auto& report =
            dynamic_cast<const CaptureFileReport&>(worker.reports().shotlistReport()->report());
        EXPECT_EQ(report.reportData().size(), item.rows);
        EXPECT_EQ(report.shotName(), item.shotName);
        EXPECT_EQ(report.missingOutputOnly(), item.missingOnly);
        EXPECT_TRUE(worker.window().raised(WindowRequest::presentReportExporter));
    }
}

// Shot 999 was never inserted, so the capture file report fails. The earlier shotlist report must
// stay as the same pointer, the working flag must be down, the exporter must not be raised, and
// exactly one "Error making report: " line must be logged.
TEST(ReportPreparationTest, AReportThatFailsLeavesTheLastOneAndTheFlag) {
    SessionWorker worker(false);
    addShot(worker, QStringLiteral("One"));
    Platform::assertMainThread();
    finish(worker.reports().prepareShotlistReport());
    ASSERT_TRUE(worker.reports().shotlistReport());
    const auto previous = worker.reports().shotlistReport();
    EXPECT_NO_THROW((void)dynamic_cast<const ShotlistReport&>(previous->report()));
    // Lowered after the successful report, so the check below shows that the failing one did not
    // raise it again.
    worker.window().setRaised(WindowRequest::presentReportExporter, false);

    // The capture is made before the failing call so it collects that call's log lines on the
    // "Tessery" channel.
    Platform::LogCapture log(QStringLiteral("Tessery"));
    worker.window().setNavigation(ContentViewSelection::shot(999));
    finish(worker.reports().prepareCaptureFileReport());
    EXPECT_FALSE(worker.window().working());
    EXPECT_EQ(worker.reports().shotlistReport(), previous);
    EXPECT_FALSE(worker.window().raised(WindowRequest::presentReportExporter));
    EXPECT_EQ(log.messages().filter(QStringLiteral("Error making report: ")).size(), 1);
}

// Two cases: a path in the temporary folder, which is written, and one under a "missing" subfolder
// that does not exist, which fails without creating the file.
TEST(ReportExportTest, TheTextIsBuiltAndWrittenInATaskBehindTheWorkingFlag) {
    SessionWorker worker(false);
    QTemporaryDir folder;
    const struct {
        const char* name;
        bool written;
    } cases[] = {{"Report.csv", true}, {"missing/Report.csv", false}};
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const QString path = folder.filePath(QString::fromLatin1(example.name));
        std::thread::id builtOn;
        // The convert lambda records the thread it runs on. The later check against the calling
        // thread's id shows the text is built in a task, not on the main thread.
        const ReportBox::Export format{ContentType::commaSeparatedText(), [&builtOn] {
                                           builtOn = std::this_thread::get_id();
                                           return QByteArray("a,b\n");
                                       }};
        QObject context;
        // An empty optional means the callback never ran; a held null exception_ptr means success;
        // a held non-null one carries the failure.
        std::optional<std::exception_ptr> outcome;
        Platform::assertMainThread();
        const auto done = worker.reports().exportReport(
            format, path, &context, [&](const std::exception_ptr& failure) { outcome = failure; });
        EXPECT_TRUE(worker.window().working());
        // While the export is pending, the shared progress carries the "Exporting Report"
        // description.
        EXPECT_EQ(worker.operationProgress().progress()->value().description,
                  QStringLiteral("Exporting Report"));
        finish(done);
        EXPECT_FALSE(worker.window().working());
        EXPECT_NE(builtOn, std::this_thread::get_id());
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome == nullptr, example.written);
        EXPECT_EQ(QFileInfo::exists(path), example.written);
        if (example.written) {
            EXPECT_EQ(DocumentTesting::readFile(path), QByteArray("a,b\n"));
        } else {
            // The exception is rethrown to read it. If it is not a Platform::Error it escapes the
            // catch and fails the test. The description must name the file and the failure reason
            // must not be empty.
            try {
                std::rethrow_exception(*outcome);
            } catch (const Platform::Error& error) {
                EXPECT_TRUE(error.description().contains(QStringLiteral("Report.csv")));
                EXPECT_FALSE(error.failureReason().isEmpty());
            }
        }
    }
    // A window that went meanwhile hears nothing; the file is written all the same.
    bool heard = false;
    // The context object dies at the end of the inner block, before finish waits. The callback
    // bound to it must then not run, yet the file is still written and the working flag still
    // comes down.
    const QString path = folder.filePath(QStringLiteral("Gone.csv"));
    std::shared_future<void> done;
    {
        QObject context;
        Platform::assertMainThread();
        done = worker.reports().exportReport(
            ReportBox::Export{ContentType::commaSeparatedText(), [] { return QByteArray("x"); }}, path,
            &context, [&](const std::exception_ptr&) { heard = true; });
    }
    finish(done);
    EXPECT_FALSE(heard);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(worker.window().working());
}

TEST(ShotFolderTest, HostileFolderNamesAreRefused) {
    // Worked expectations: a file under "Shot" gives ["Shot"]. A trailing slash makes every part a
    // folder. A bare file name gives an empty list. Absolute paths, "." or ".." parts and empty
    // parts give nullopt. A lone ".." counts as a file name and yields an empty list. A name that
    // merely starts with dots, "..hidden...", is accepted.
    const std::pair<QString, std::optional<QStringList>> cases[] = {
        {QStringLiteral("Shot/Shot_0001.IIQ"), QStringList{QStringLiteral("Shot")}},
        {QStringLiteral("Set/Shot/"), (QStringList{QStringLiteral("Set"), QStringLiteral("Shot")})},
        {QStringLiteral("Shot_0001.IIQ"), QStringList{}},
        {QStringLiteral("../x/file"), std::nullopt},
        {QStringLiteral("a/../../x/file"), std::nullopt},
        {QStringLiteral("/etc/x/file"), std::nullopt},
        {QStringLiteral("./x/file"), std::nullopt},
        {QStringLiteral("a//file"), std::nullopt},
        {QStringLiteral(".."), QStringList{}},
        {QStringLiteral("../file"), std::nullopt},
        {QStringLiteral("..hidden.../file"), QStringList{QStringLiteral("..hidden...")}},
    };
    for (const auto& [rendered, expected] : cases) {
        EXPECT_EQ(ShotFolder::components(rendered), expected) << rendered.toStdString();
    }
}

// m_root is declared before m_capture, so it is built first and m_capture's initializer can read
// its path. SetUp runs after m_worker exists and gives every test a pattern of one folder per shot
// name holding numbered files.
class FolderExportTest : public ::testing::Test {
protected:
    QTemporaryDir m_root;
    QString m_capture = m_root.filePath(QStringLiteral("Capture"));
    void SetUp() override {
        setCapturePattern(m_worker,
                          QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"));
    }

    SessionWorker m_worker{false};
};

// The second round runs over folders the first one made. It must neither add entries nor fail, and
// it still reports "Exported 2 capture folders.", so existing folders are counted again. The
// accented name checks that non-ASCII shot names reach the disk unchanged.
TEST_F(FolderExportTest, CreatesOneFolderPerShotAndAgainNothingNew) {
    ASSERT_TRUE(QDir().mkpath(m_capture));
    setCaptureFolder(m_worker, m_capture);
    addShot(m_worker, QStringLiteral("Hero"));
    addShot(m_worker, QStringLiteral("Detail \u00E9"));
    for (int round = 0; round < 2; ++round) {
        Platform::LogCapture log(QStringLiteral("Tessery"));
        finish(m_worker.folderExport().exportCaptureFolders());
        EXPECT_EQ(entries(m_capture), (QStringList{QStringLiteral("Detail \u00E9"), QStringLiteral("Hero")}));
        EXPECT_TRUE(log.messages().contains(QStringLiteral("Exported 2 capture folders.")));
    }
}

// The document URL "Spring.v2.shotlist" renders {DocName} as "Spring.v2", which drops only the
// last extension. {OutputPattern} renders the pattern's name "Studio". Shots A and B both render
// "Set 1" for {Shot shotSetList} and so share one set folder.
TEST_F(FolderExportTest, SetListFoldersAreSharedAndTokensNameFolders) {
    ASSERT_TRUE(QDir().mkpath(m_capture));
    setCaptureFolder(m_worker, m_capture);
    m_worker.setDatabaseURL(QUrl::fromLocalFile(m_root.filePath(QStringLiteral("Spring.v2.shotlist"))));
    setCapturePattern(m_worker,
                      QStringLiteral("{DocName}/{OutputPattern}/{Shot shotSetList}/{Shot shotName}/"
                                     "{Shot shotName}_{RegexCount 4}{FileExtension}"),
                      QStringLiteral("Studio"));
    addShot(m_worker, QStringLiteral("A"), QStringLiteral("Set 1"));
    addShot(m_worker, QStringLiteral("B"), QStringLiteral("Set 1"));
    finish(m_worker.folderExport().exportCaptureFolders());
    const QString set = m_capture + QStringLiteral("/Spring.v2/Studio/Set 1");
    EXPECT_EQ(entries(set), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// Shots "../escaped" and ".." are each skipped with a "Skipping the folder of shot" log line. Only
// "Fine" is made and counted, and the root beside Capture stays empty.
TEST_F(FolderExportTest, HostileShotNamesAreSkippedAndNothingIsMadeOutside) {
    ASSERT_TRUE(QDir().mkpath(m_capture));
    setCaptureFolder(m_worker, m_capture);
    addShot(m_worker, QStringLiteral("../escaped"));
    addShot(m_worker, QStringLiteral(".."));
    addShot(m_worker, QStringLiteral("Fine"));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    finish(m_worker.folderExport().exportCaptureFolders());
    EXPECT_EQ(entries(m_root.path()), QStringList{QStringLiteral("Capture")});
    EXPECT_EQ(entries(m_capture), QStringList{QStringLiteral("Fine")});
    EXPECT_EQ(log.messages().filter(QStringLiteral("Skipping the folder of shot")).size(), 2);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Exported 1 capture folders.")));
}

// Shots the export makes no folder for are named to the user, not only in the log.
class FolderExportReliability : public FolderExportTest {};

// Worked cases: Hero and Detail raise no warning. ".." alone gives the singular message. "/abs"
// and "." give the plural one, while "a/b" is not named. Under the SetUp pattern, "a/b" renders
// folders a, b, a before the file b_0001, hence the a/b/a folder checked at the end.
TEST_F(FolderExportReliability, TheShotsLeftOutAreTold) {
    ASSERT_TRUE(QDir().mkpath(m_capture));
    setCaptureFolder(m_worker, m_capture);
    const struct {
        QStringList shots;
        QString told; // none when empty
    } cases[] = {
        {{"Hero", "Detail"}, {}},
        {{"Hero", ".."}, "The shot \u201C..\u201D got no capture folder."},
        {{"/abs", "a/b", ".", "Fine"}, "The shots \u201C/abs\u201D, \u201C.\u201D got no capture folders."},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.shots.join(u'|').toStdString());
        // Shots are cleared before each case, so a warning names only that case's shots.
        m_worker.dbQueue().write([](Database& db) { db.execute(QStringLiteral("DELETE FROM shotlist")); });
        for (const QString& shot : example.shots) {
            addShot(m_worker, shot);
        }
        QSignalSpy warnings(&m_worker, &SessionWorker::operationWarning);
        finish(m_worker.folderExport().exportCaptureFolders());
        if (example.told.isEmpty()) {
            EXPECT_EQ(warnings.count(), 0);
            continue;
        }
        ASSERT_EQ(warnings.count(), 1);
        // Argument 0 is the warning's title, argument 1 a further text that must not be empty.
        EXPECT_EQ(warnings.front().at(0).toString(), example.told);
        EXPECT_FALSE(warnings.front().at(1).toString().isEmpty());
    }
    // Nothing was made outside the capture folder; "a/b" nests as its pattern says.
    EXPECT_EQ(entries(m_root.path()), QStringList{QStringLiteral("Capture")});
    EXPECT_TRUE(QFileInfo(m_capture + QStringLiteral("/a/b/a")).isDir());
}

// The export stops, logs why and tells the window, each time it is asked for.
TEST_F(FolderExportTest, WithoutCaptureFolderOrWithAFileInTheWayItStops) {
    // With no capture folder set, every round logs why. It first withdraws the title "The capture
    // folders could not be made." and then warns again with it, giving one signal of each even in
    // the first round. The detail starts "The document has no capture folder."
    addShot(m_worker, QStringLiteral("Hero"));
    const QString told = QStringLiteral("The capture folders could not be made.");
    for (int round = 0; round < 2; ++round) {
        Platform::LogCapture log(QStringLiteral("Tessery"));
        QSignalSpy warnings(&m_worker, &SessionWorker::operationWarning);
        QSignalSpy passed(&m_worker, &SessionWorker::operationWarningWithdrawn);
        finish(m_worker.folderExport().exportCaptureFolders());
        EXPECT_TRUE(
            log.messages().contains(QStringLiteral("Capture folder is not set, can't export folders.")));
        ASSERT_EQ(passed.count(), 1);
        EXPECT_EQ(passed.front().at(0).toString(), told);
        ASSERT_EQ(warnings.count(), 1);
        EXPECT_EQ(warnings.front().at(0).toString(), told);
        EXPECT_TRUE(warnings.front().at(1).toString().startsWith(
            QStringLiteral("The document has no capture folder.")));
    }
    ASSERT_TRUE(QDir().mkpath(m_capture));
    setCaptureFolder(m_worker, m_capture);
    // A plain file takes the path where shot Hero's folder belongs, so making that folder fails.
    DocumentTesting::writeFile(m_capture + QStringLiteral("/Hero"), "a file");
    Platform::LogCapture log(QStringLiteral("Tessery"));
    QSignalSpy warnings(&m_worker, &SessionWorker::operationWarning);
    finish(m_worker.folderExport().exportCaptureFolders());
    // The failure logs one "Error exporting folders: " line and leaves the file in place.
    EXPECT_EQ(log.messages().filter(QStringLiteral("Error exporting folders: ")).size(), 1);
    EXPECT_TRUE(QFileInfo(m_capture + QStringLiteral("/Hero")).isFile());
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.front().at(0).toString(), told);
    const QString reason = warnings.front().at(1).toString();
    EXPECT_TRUE(reason.contains(QStringLiteral("\u201CHero\u201D"))) << reason.toStdString();
    // The reason quotes the blocking name and uses the platform's wording for EEXIST on write, not
    // raw system text.
    EXPECT_TRUE(reason.contains(Platform::systemReason(EEXIST, Platform::SystemAccess::write)))
        << reason.toStdString();
}

// With no pattern stored, the export still makes the Hero folder from a default pattern and leaves
// no capture pattern stored, count 0. With the stored "Day/..." pattern, only Day appears at the
// top and the stored count stays 1.
TEST_F(FolderExportTest, WithoutAStoredCapturePatternTheDefaultOneServesUnstored) {
    const struct {
        const char* name;
        QString storedPattern; // none when empty
        QStringList folders;
        std::int64_t patterns; // capture patterns stored afterwards
    } cases[] = {
        {"no capture pattern", {}, {QStringLiteral("Hero")}, 0},
        {"a stored one",
         QStringLiteral("Day/{Shot shotName}/{Shot shotName}_{RegexCount 4}"),
         {QStringLiteral("Day")},
         1},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir root;
        const QString capture = root.filePath(QStringLiteral("Capture"));
        ASSERT_TRUE(QDir().mkpath(capture));
        SessionWorker worker{false};
        setCaptureFolder(worker, capture);
        worker.dbQueue().write([&](Database& db) {
            // Unlike setCapturePattern, this removes output patterns too, so the case starts with
            // no patterns at all.
            db.execute(QStringLiteral("DELETE FROM matchingPattern"));
            if (!testCase.storedPattern.isEmpty()) {
                Keelstone::MatchingPattern::create(QStringLiteral("Capture"), testCase.storedPattern, false,
                                                   false, db);
            }
        });
        addShot(worker, QStringLiteral("Hero"));
        Platform::LogCapture log(QStringLiteral("Tessery"));
        finish(worker.folderExport().exportCaptureFolders());
        EXPECT_TRUE(log.messages().filter(QStringLiteral("Error exporting folders: ")).isEmpty());
        EXPECT_EQ(entries(capture), testCase.folders);
        // Counts only capture patterns, isOutput = 0, left after the export.
        EXPECT_EQ(worker.dbQueue().read([](Database& db) {
            return db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT count(*) FROM matchingPattern WHERE isOutput = 0"));
        }),
                  testCase.patterns);
    }
}

} // namespace
