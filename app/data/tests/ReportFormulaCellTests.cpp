#include "app/data/reports/DelimitedText.h"
#include "app/data/reports/MarkdownTable.h"
#include "app/data/reports/Report.h"
#include "app/data/reports/ReportBox.h"
#include "app/data/tests/PythonCsv.h"

#include <gtest/gtest.h>

using namespace Tessery;

namespace {

class ShotNames : public Report {
public:
    explicit ShotNames(QStringList names)
        : m_names(std::move(names)) {}

    QStringList titles() const override { return {QStringLiteral("Shot Name"), QStringLiteral("Count")}; }
    std::vector<QStringList> itemRows() const override {
        std::vector<QStringList> rows;
        for (const QString& name : m_names) {
            rows.push_back({name, QStringLiteral("1")});
        }
        return rows;
    }
    std::optional<QStringList> totals() const override { return std::nullopt; }
    QString title(const std::optional<QString>&) const override { return QStringLiteral("Shots"); }

private:
    QStringList m_names;
};

struct FormulaCase {
    const char* name;
    QString cell;
    // The cell as a spreadsheet reads it back from the CSV and the TSV file.
    QString read;
};

// A spreadsheet evaluates a cell that begins with "=", "+", "-" or "@" (and one that
// begins with a tab or carriage return once it trims it); only those get the
// apostrophe, wherever else the characters are.
const FormulaCase formulaCases[] = {
    {"equals", "=SUM(1+1)", "'=SUM(1+1)"},
    {"plus", "+1+1", "'+1+1"},
    {"minus", "-2+3", "'-2+3"},
    {"at", "@SUM(A1)", "'@SUM(A1)"},
    {"tab", "\t=1+1", "'\t=1+1"},
    {"carriageReturn", "\r=1+1", "'\r=1+1"},
    {"hyperlink", "=HYPERLINK(\"http://x\",\"a,b\")", "'=HYPERLINK(\"http://x\",\"a,b\")"},
    {"inside", "Look=1+1", "Look=1+1"},
    {"leadingSpace", " =1", " =1"},
    {"apostrophe", "'quoted", "'quoted"},
    {"empty", "", ""},
};

TEST(ReportFormulaCells, CsvAndTsvCellsThatWouldRunAsFormulasAreWrittenAsText) {
    QStringList names;
    for (const FormulaCase& example : formulaCases) {
        names << example.cell;
    }
    const ReportBox box(std::make_shared<ShotNames>(names));
    for (const QChar separator : {QChar(u','), QChar(u'\t')}) {
        SCOPED_TRACE(separator == u',' ? "csv" : "tsv");
        const auto rows = TesseryTesting::readWithPythonCsv(box.delimitedText(separator), separator);
        ASSERT_TRUE(rows.has_value()) << "python3 did not run";
        ASSERT_EQ(rows->size(), std::size(formulaCases) + 1);
        for (std::size_t index = 0; index < std::size(formulaCases); ++index) {
            SCOPED_TRACE(formulaCases[index].name);
            EXPECT_EQ(rows->at(index + 1), (QStringList{formulaCases[index].read, QStringLiteral("1")}));
        }
    }
    // Markdown is read, not evaluated: its cells stay as they are.
    for (const FormulaCase& example : formulaCases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(markdownCell(example.cell).startsWith(u'\''), example.cell.startsWith(u'\''));
    }
    EXPECT_TRUE(box.markdownTable().contains("| =SUM(1+1) "));
}

} // namespace
