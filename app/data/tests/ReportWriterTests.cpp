/*
 * Tests that a ReportBox writes a report's header, item rows and totals as comma-separated,
 * tab-separated and Markdown text. FixedReport returns whatever rows it was given. trickyReport
 * fills one with cells holding quotes, commas, tabs, line breaks, pipes, a combining accent and an
 * emoji sequence. Whole outputs are compared byte for byte with golden files and read back through
 * Python's csv module and a Python Markdown table reader, and both readers need python3. Quoting
 * of single cells is checked through delimitedCell and markdownCell, and column widths through
 * graphemeCount.
 */
#include "app/data/formatting/ContentType.h"
#include "app/data/reports/DelimitedText.h"
#include "app/data/reports/MarkdownTable.h"
#include "app/data/reports/Report.h"
#include "app/data/reports/ReportBox.h"
#include "app/data/tests/Printers.h"
#include "app/data/tests/PythonCsv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Tessery;

namespace {

// A report with fixed rows, standing for either record report.
class FixedReport : public Report {
public:
    // Totals default to none, so the writers emit no totals line, as HeaderOnlyReport expects.
    FixedReport(QStringList titles, std::vector<QStringList> rows, std::optional<QStringList> totals = {})
        : m_titles(std::move(titles))
        , m_rows(std::move(rows))
        , m_totals(std::move(totals)) {}

    QStringList titles() const override { return m_titles; }
    std::vector<QStringList> itemRows() const override { return m_rows; }
    std::optional<QStringList> totals() const override { return m_totals; }
    // The title ignores its argument and is the same for every report built here.
    QString title(const std::optional<QString>&) const override { return QStringLiteral("Fixed"); }

private:
    QStringList m_titles;
    std::vector<QStringList> m_rows;
    std::optional<QStringList> m_totals;
};

// If the file fails to open, the EXPECT records a failure and readAll returns an empty array, so
// the comparison that follows fails as well instead of crashing.
QByteArray golden(const QString& name) {
    QFile file(QStringLiteral(TESSERY_DATA_GOLDEN "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// An "e" followed by a combining acute accent: five UTF-16 code units, but graphemeCount gives 4.
const QString cafe = QStringLiteral("Cafe\u0301");
// An emoji sequence followed by " family". graphemeCount gives 8: the sequence counts as one and
// the seven characters of " family" make up the rest.
const QString family =
    QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7") +
    QStringLiteral(" family");

// Cells that every format has to carry: a comma with quotes, a tab, a line break,
// a pipe, a combining accent and an emoji sequence.
ReportBox trickyReport() {
    // One header, three item rows and totals with an empty last cell, so allRows has 1 + 3 + 1 = 5
    // rows.
    return ReportBox(
        std::make_shared<FixedReport>(QStringList{"Shot Name", "Raw File Count", "RAW File Size", "Notes"},
                                      std::vector<QStringList>{
                                          {R"(Smith, "Day 1")", "3", "Zero bytes", "a|b"},
                                          {"Tab\there", "10", "1.5 MB", "line\nbreak"},
                                          {cafe, "7", "12 KB", family},
                                      },
                                      QStringList{"Total", "20", "1.5 MB", ""}));
}

// The read-back tests compare against the report's own allRows, so a change to trickyReport needs
// no second copy of the cells.
std::vector<QStringList> expectedRows() {
    return trickyReport().allRows();
}

TEST(ReportWriter, AllRowsAreHeaderItemsAndTotals) {
    const auto rows = trickyReport().allRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front().first(), "Shot Name");
    EXPECT_EQ(rows.back().first(), "Total");
}

// The golden files fix every byte: quoting, line endings and the absence of a trailing newline.
TEST(ReportWriter, CommaSeparatedMatchesGoldenFile) {
    EXPECT_EQ(trickyReport().delimitedText(u','), golden("report.csv"));
}

TEST(ReportWriter, TabSeparatedMatchesGoldenFile) {
    EXPECT_EQ(trickyReport().delimitedText(u'\t'), golden("report.tsv"));
}

TEST(ReportWriter, MarkdownMatchesGoldenFile) {
    EXPECT_EQ(trickyReport().markdownTable(), golden("report.md"));
}

// The widths come from the headers, because every cell is shorter: "Name" 4, "Count" 5 and "Size"
// 4, against "x", "10" and "512".
TEST(ReportWriter, MarkdownLayoutOfTheExample) {
    const ReportBox box(std::make_shared<FixedReport>(QStringList{"Name", "Count", "Size"},
                                                      std::vector<QStringList>{{"x", "10", "512"}}));
    EXPECT_EQ(box.markdownTable(), golden("example.md"));
    EXPECT_EQ(box.columnWidths(), (std::vector<qsizetype>{4, 5, 4}));
}

// Python must return every cell unchanged, including the tab and the line break. On a failure the
// separator is printed as its code, 44 or 9.
TEST(ReportWriter, PythonCsvReadsBackEveryCell) {
    for (const QChar separator : {QChar(u','), QChar(u'\t')}) {
        const auto parsed =
            TesseryTesting::readWithPythonCsv(trickyReport().delimitedText(separator), separator);
        ASSERT_TRUE(parsed.has_value()) << "python3 did not run";
        EXPECT_EQ(*parsed, expectedRows()) << "separator " << int(separator.unicode());
    }
}

TEST(ReportWriter, ShotNamedWithCommaAndQuotesRoundTripsThroughPythonCsv) {
    const ReportBox box(
        std::make_shared<FixedReport>(QStringList{"Shot Name", "Raw File Count"},
                                      std::vector<QStringList>{{R"(Smith, "Day 1")", "2"}, {"Plain", "1"}}));
    const QByteArray text = box.delimitedText(u',');
    // The cell with a comma and quotes is wrapped in quotes and its inner quotes are doubled. Rows
    // are joined by "\n" with no trailing newline.
    EXPECT_EQ(text, QByteArray("Shot Name,Raw File Count\n\"Smith, \"\"Day 1\"\"\",2\nPlain,1"));
    const auto parsed = TesseryTesting::readWithPythonCsv(text, u',');
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->size(), 3u);
    EXPECT_EQ(parsed->at(1), (QStringList{R"(Smith, "Day 1")", "2"}));
}

TEST(ReportWriter, MarkdownReaderSeesTheSameCells) {
    const auto parsed = TesseryTesting::readMarkdownTableWithPython(trickyReport().markdownTable());
    ASSERT_TRUE(parsed.has_value()) << "python3 did not run";
    // Index 0 is the header, so expected[2] is the second item row, the one holding the tab and
    // the line break.
    std::vector<QStringList> expected = expectedRows();
    // Line breaks become spaces; everything else reads back unchanged.
    expected[2][3] = QStringLiteral("line break");
    // The tab stays a tab in Markdown, as in CellQuoting's tab case.
    expected[2][0] = QStringLiteral("Tab\there");
    EXPECT_EQ(*parsed, expected);
}

// Each case holds one input cell and the exact text expected from each of the three writers.
struct CellCase {
    const char* name;
    QString cell;
    QString csv;
    QString tsv;
    QString markdown;
};

// gtest prints the parameter with this function; only the name is printed, so a failure names its
// case.
void PrintTo(const CellCase& c, std::ostream* out) {
    *out << c.name;
}

class CellQuoting : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellQuoting, EachFormatWritesTheCellSafely) {
    const CellCase& cell = GetParam();
    EXPECT_EQ(delimitedCell(cell.cell, u','), cell.csv);
    EXPECT_EQ(delimitedCell(cell.cell, u'\t'), cell.tsv);
    EXPECT_EQ(markdownCell(cell.cell), cell.markdown);
}

// CSV quotes a comma but not a tab, and TSV quotes a tab but not a comma. Both double inner
// quotes. LF, CR and CRLF are quoted in both and become a single space in Markdown. Markdown
// escapes a pipe with a backslash and also doubles a backslash that precedes one: "a\|b" becomes
// "a\\\|b".
INSTANTIATE_TEST_SUITE_P(
    Cells, CellQuoting,
    ::testing::Values(CellCase{"plain", "IMG_0001", "IMG_0001", "IMG_0001", "IMG_0001"},
                      CellCase{"empty", "", "", "", ""}, CellCase{"comma", "a,b", "\"a,b\"", "a,b", "a,b"},
                      CellCase{"tab", "a\tb", "a\tb", "\"a\tb\"", "a\tb"},
                      CellCase{"quote", "say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\"",
                               "say \"hi\""},
                      CellCase{"lineFeed", "a\nb", "\"a\nb\"", "\"a\nb\"", "a b"},
                      CellCase{"carriageReturn", "a\rb", "\"a\rb\"", "\"a\rb\"", "a b"},
                      CellCase{"crlf", "a\r\nb", "\"a\r\nb\"", "\"a\r\nb\"", "a b"},
                      CellCase{"pipe", "a|b", "a|b", "a|b", "a\\|b"},
                      CellCase{"backslashBeforePipe", "a\\|b", "a\\|b", "a\\|b", "a\\\\\\|b"}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

// With no items and no totals, each delimited text is the header line alone. Markdown keeps its
// separator row: its dash count matches the column width, with the last dash replaced by a colon
// for right-aligned columns, so "File Size" (9) gets "--------:".
TEST(ReportWriter, HeaderOnlyReport) {
    const ReportBox box(std::make_shared<FixedReport>(
        QStringList{"Filename", "File Size", "Color Tag", "Rating"}, std::vector<QStringList>{}));
    EXPECT_EQ(box.delimitedText(u','), QByteArray("Filename,File Size,Color Tag,Rating"));
    EXPECT_EQ(box.delimitedText(u'\t'), QByteArray("Filename\tFile Size\tColor Tag\tRating"));
    EXPECT_EQ(box.markdownTable(), QByteArray("| Filename | File Size | Color Tag | Rating |\n"
                                              "| -------- | --------: | --------: | -----: |"));
}

// The two regional indicator symbols form one grapheme, and an empty string counts 0.
TEST(ReportWriter, GraphemeClustersCountAsOneCharacter) {
    EXPECT_EQ(graphemeCount(cafe), 4);
    EXPECT_EQ(graphemeCount(family), 8);
    EXPECT_EQ(graphemeCount(QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA")), 1); // a flag
    EXPECT_EQ(graphemeCount(QString()), 0);
}

// columnWidths reports 0 for the empty header, but Markdown widens the column to fit the
// two-character separator "-:", giving a cell of four spaces.
TEST(ReportWriter, NarrowColumnsStillGetValidSeparators) {
    const ReportBox box(
        std::make_shared<FixedReport>(QStringList{"Filename", ""}, std::vector<QStringList>{}));
    EXPECT_EQ(box.columnWidths(), (std::vector<qsizetype>{8, 0}));
    EXPECT_EQ(box.markdownTable(), QByteArray("| Filename |    |\n| -------- | -: |"));
}

// A short row is padded with an empty cell, and the extra third cell is dropped. Column B prints
// two wide, right-aligned, so that it matches "-:".
TEST(ReportWriter, RowsAreFittedToTheHeader) {
    const ReportBox box(std::make_shared<FixedReport>(QStringList{"A", "B"},
                                                      std::vector<QStringList>{{"1"}, {"1", "2", "3"}}));
    EXPECT_EQ(box.markdownTable(), QByteArray("| A |  B |\n| - | -: |\n| 1 |    |\n| 1 |  2 |"));
}

// The export order is fixed, and each convert gives the same bytes as the matching writer's golden
// file.
TEST(ReportWriter, ExportsAreCommaTabAndMarkdownInThisOrder) {
    const auto exports = trickyReport().transferRepresentation();
    ASSERT_EQ(exports.size(), 3u);
    EXPECT_EQ(exports[0].contentType, ContentType::commaSeparatedText());
    EXPECT_EQ(exports[1].contentType, ContentType::tabSeparatedText());
    EXPECT_EQ(exports[2].contentType, ContentType::markdown());
    EXPECT_EQ(exports[0].convert(), golden("report.csv"));
    EXPECT_EQ(exports[1].convert(), golden("report.tsv"));
    EXPECT_EQ(exports[2].convert(), golden("report.md"));
}

} // namespace
