/*
 * Tests the shotlist and capture file reports. A fixture builds an in-memory document database and
 * adds shots, files, output patterns and outputs through small helpers. It then wraps a report
 * read in a ReportBox, which renders rows as delimited text, a Markdown table or a list of rows.
 * Delimited output is parsed back with Python's csv module to check quoting and escaping.
 */
#include "app/data/reports/CaptureFileReport.h"
#include "app/data/reports/ReportBox.h"
#include "app/data/reports/ShotlistReport.h"
#include "app/data/tests/Printers.h"
#include "app/data/tests/PythonCsv.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/SessionRepository.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Tessery;
using Platform::Sql::Database;
using Platform::Sql::DatabaseQueue;

namespace {

// A document database prepared as the application prepares one.
class RecordReports : public ::testing::Test {
protected:
    // Fixing the default locale before each test keeps formatted sizes such as "1.2 MB" and "Zero
    // bytes" stable across machines.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        document = DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration());
        Keelstone::SessionRepository(*document).prepare();
    }

    void run(const QString& sql, const Platform::Sql::StatementArguments& arguments = {}) {
        document->write([&](Database& db) { db.execute(sql, arguments); });
    }

    // Shots are added with status 0. A nullopt nickname is stored as NULL.
    std::int64_t addShot(const QString& name, const std::optional<QString>& nickname = std::nullopt) {
        return document->write([&](Database& db) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, nickname, status) VALUES (?, ?, 0)"),
                       {name, nickname});
            return db.lastInsertedRowID();
        });
    }

    // A nullopt shot stores a NULL shotlistId. Rating and colour tag default to 0.
    std::int64_t addFile(const QString& path, std::optional<std::int64_t> shot, std::int64_t size,
                         std::int64_t rating = 0, std::int64_t colorTag = 0) {
        return document->write([&](Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {path, size, rating, colorTag, shot});
            return db.lastInsertedRowID();
        });
    }

    std::int64_t addOutputPattern(const QString& name) {
        return document->write([&](Database& db) {
            db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                                      "VALUES (?, '{Filename}', 1, 0)"),
                       {name});
            return db.lastInsertedRowID();
        });
    }

    void addOutput(const QString& path, std::int64_t file, std::int64_t pattern, bool exists) {
        run(QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) "
                           "VALUES (?, ?, ?, ?)"),
            {path, exists, file, pattern});
    }

    // Reads the whole report in one read, then gives the box shared ownership of it.
    ReportBox shotlistBox() {
        return ReportBox(std::make_shared<ShotlistReport>(
            document->read([](Database& db) { return ShotlistReport::read(db); })));
    }

    ReportBox captureFileBox(std::optional<std::int64_t> shot, bool missingOnly) {
        return ReportBox(std::make_shared<CaptureFileReport>(
            document->read([&](Database& db) { return CaptureFileReport::read(db, shot, missingOnly); })));
    }

    std::unique_ptr<DatabaseQueue> document;
};

// With no shots the report still has its header and a Total row of zeros. The Markdown separator
// of the last column ends with a colon, so that column is right-aligned.
TEST_F(RecordReports, ShotlistReportWithoutShotsHasHeaderAndZeroTotals) {
    const ReportBox box = shotlistBox();
    EXPECT_EQ(box.delimitedText(u','),
              QByteArray("Shot Name,Raw File Count,RAW File Size,Rated Files,Tagged Files\n"
                         "Total,0,Zero bytes,0,0"));
    EXPECT_EQ(box.report().title(std::nullopt), QStringLiteral("Shotlist Report"));
    EXPECT_EQ(box.report().title(QStringLiteral("Spring")), QStringLiteral("Spring Report"));
    const QByteArray markdown = box.markdownTable();
    EXPECT_TRUE(markdown.split('\n').at(1).endsWith("-----------: |")) << markdown.constData();
}

// Names with commas and quotes exercise CSV quoting. Portrait 10 has 1500 + 2000 = 3500 bytes,
// shown as "4 KB", and one rated file (A) and one tagged file (A). Its Web count is 1 because B's
// web output does not exist, and its Print count is 2. The total of 3500 + 1,234,567 bytes shows
// as "1.2 MB". Portrait 9 sorts before Portrait 10.
TEST_F(RecordReports, ShotlistReportRowsTotalsAndOutputCounts) {
    const auto web = addOutputPattern(QStringLiteral("Web, JPEG"));
    const auto print = addOutputPattern(QStringLiteral("Print"));
    const auto portrait = addShot(QStringLiteral("Portrait 10"));
    const auto smith = addShot(QStringLiteral("Smith, \"Day 1\""));
    addShot(QStringLiteral("Portrait 9"));
    const auto a = addFile(QStringLiteral("Portrait 10/A.IIQ"), portrait, 1500, 3, 2);
    const auto b = addFile(QStringLiteral("Portrait 10/B.IIQ"), portrait, 2000, 0, 0);
    addFile(QStringLiteral("Smith/C.IIQ"), smith, 1'234'567, 5, 0);
    addOutput(QStringLiteral("web/A.jpg"), a, web, true);
    addOutput(QStringLiteral("web/B.jpg"), b, web, false);
    addOutput(QStringLiteral("print/A.jpg"), a, print, true);
    addOutput(QStringLiteral("print/B.jpg"), b, print, true);

    const ReportBox box = shotlistBox();
    const std::vector<QStringList> expected{
        {"Shot Name", "Raw File Count", "RAW File Size", "Rated Files", "Tagged Files", "Web, JPEG", "Print"},
        {"Portrait 9", "0", "Zero bytes", "0", "0", "0", "0"},
        {"Portrait 10", "2", "4 KB", "1", "1", "1", "2"},
        {"Smith, \"Day 1\"", "1", "1.2 MB", "1", "0", "0", "0"},
        {"Total", "3", "1.2 MB", "2", "1", "1", "2"},
    };
    EXPECT_EQ(box.allRows(), expected);
    // Python's csv module must read back exactly the same cells, so quoted names such as "Web,
    // JPEG" survive the round trip.
    const auto parsed = TesseryTesting::readWithPythonCsv(box.delimitedText(u','), u',');
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, expected);
}

// Only the Look 3 files appear, named without directory or extension and ordered IMG_0001, IMG_2,
// IMG_10 by the number in the name. Tag 7 reads Purple and tag 1 reads Red. Web reads No only for
// IMG_10, whose output is missing.
TEST_F(RecordReports, CaptureFileReportRowsAndOrder) {
    const auto web = addOutputPattern(QStringLiteral("Web"));
    const auto shot = addShot(QStringLiteral("Look 3"));
    const auto other = addShot(QStringLiteral("Other"));
    const auto first = addFile(QStringLiteral("Shoot A/IMG_0001.IIQ"), shot, 1000, 4, 7);
    const auto second = addFile(QStringLiteral("Shoot A/IMG_10.IIQ"), shot, 512, 0, 1);
    addFile(QStringLiteral("Shoot A/IMG_2.IIQ"), shot, 0, 1, 0);
    addFile(QStringLiteral("Other/X.IIQ"), other, 10, 0, 0);
    addOutput(QStringLiteral("web/1.jpg"), first, web, true);
    addOutput(QStringLiteral("web/10.jpg"), second, web, false);

    const ReportBox box = captureFileBox(shot, false);
    const std::vector<QStringList> expected{
        {"Filename", "File Size", "Color Tag", "Rating", "Web"},
        {"IMG_0001", "1 KB", "Purple", "4", "Yes"},
        {"IMG_2", "Zero bytes", "None", "1", "Yes"},
        {"IMG_10", "512 bytes", "Red", "0", "No"},
    };
    EXPECT_EQ(box.allRows(), expected);
    // Capture file reports have no totals row.
    EXPECT_FALSE(box.report().totals().has_value());
    EXPECT_EQ(box.report().title(QStringLiteral("Spring")),
              QStringLiteral("Spring Look 3 Capture File Report"));

    // The missing-only report keeps just the IMG_10 row. Its title says "Missing File" instead of
    // "Capture File".
    const ReportBox missing = captureFileBox(shot, true);
    EXPECT_EQ(missing.allRows(), (std::vector<QStringList>{expected[0], expected[3]}));
    EXPECT_EQ(missing.report().title(QStringLiteral("Spring")),
              QStringLiteral("Spring Look 3 Missing File Report"));

    // Without a shot every file is included, 4 rows plus the header, and the shot name drops out
    // of the title.
    const ReportBox all = captureFileBox(std::nullopt, false);
    EXPECT_EQ(all.allRows().size(), 5u);
    EXPECT_EQ(all.report().title(QStringLiteral("Spring")), QStringLiteral("Spring Capture File Report"));
    EXPECT_EQ(all.report().title(std::nullopt), QStringLiteral("Capture File Report"));
    EXPECT_EQ(captureFileBox(std::nullopt, true).report().title(QStringLiteral("Spring")),
              QStringLiteral("Spring Missing File Report"));
}

// With no output patterns only the four fixed columns remain. Each Markdown separator is as wide
// as its header, and the three value columns are right-aligned.
TEST_F(RecordReports, CaptureFileReportWithoutFilesOrPatterns) {
    const auto shot = addShot(QStringLiteral("Empty"));
    const ReportBox box = captureFileBox(shot, false);
    EXPECT_EQ(box.delimitedText(u','), QByteArray("Filename,File Size,Color Tag,Rating"));
    EXPECT_EQ(box.delimitedText(u'\t'), QByteArray("Filename\tFile Size\tColor Tag\tRating"));
    EXPECT_EQ(box.markdownTable(), QByteArray("| Filename | File Size | Color Tag | Rating |\n"
                                              "| -------- | --------: | --------: | -----: |"));
}

// No shot has id 4711 in the fresh database, so the read throws RecordNotFoundError.
TEST_F(RecordReports, CaptureFileReportOfAMissingShotFails) {
    EXPECT_THROW(captureFileBox(4711, false), Platform::Sql::RecordNotFoundError);
}

// Builds a report directly. A pattern with no entry in outputStatus reads No, the same as an entry
// of false. Only true reads Yes.
TEST(CaptureFileReportRows, MissingStatusEntryReadsNo) {
    Keelstone::CaptureFileStatus status;
    status.captureFile =
        Keelstone::CaptureFile(1, QStringLiteral("IMG_0001.IIQ"), 0, 0, Keelstone::ColorTag::none, 1);
    const Keelstone::MatchingPattern pattern(2, QStringLiteral("Web"), QStringLiteral("{Filename}"), true,
                                             false);
    const CaptureFileReport report(std::nullopt, false, {status}, {pattern},
                                   QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(report.row(status).last(), QStringLiteral("No"));
    status.outputStatus[QStringLiteral("Web")] = false;
    EXPECT_EQ(report.row(status).last(), QStringLiteral("No"));
    status.outputStatus[QStringLiteral("Web")] = true;
    EXPECT_EQ(report.row(status).last(), QStringLiteral("Yes"));
}

} // namespace
