/*
 * Checks the two report-file functions with a one-row report whose title is given text.
 * suggestedReportFileName must turn any title into a single visible file name. saveReport must
 * write each export form's converted bytes, and on failure throw a Platform::Error that names the
 * file and gives the platform's wording for the errno.
 */
#include "app/document/ReportFile.h"
#include "platform/core/Error.h"
#include "platform/core/SystemErrorWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;

// A report whose title is fixed text, as a shot or document name can make it.
class TitledReport : public Report {
public:
    // The report has one "Name" column and one "Hero" row; title() ignores its optional argument
    // and returns the stored text.
    explicit TitledReport(QString title)
        : m_title(std::move(title)) {}
    QStringList titles() const override { return {QStringLiteral("Name")}; }
    std::vector<QStringList> itemRows() const override { return {{QStringLiteral("Hero")}}; }
    QString title(const std::optional<QString>&) const override { return m_title; }

private:
    QString m_title;
};

// Worked expectations: slashes become dashes. The "../../etc/passwd Report" title becomes
// "..-..-etc-passwd Report", and its leading dots are then dropped to give "-..-etc-passwd
// Report". NUL, tab and newline are removed. " . " leaves nothing, so the name falls back to
// "Report". Accented letters are kept.
TEST(ReportFileTest, suggestedNamesAreOnePlainVisibleFileName) {
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {QStringLiteral("Spring Shoot Report"), QStringLiteral("Spring Shoot Report")},
        {QStringLiteral("Looks 1/2 Capture File Report"), QStringLiteral("Looks 1-2 Capture File Report")},
        {QStringLiteral("../../etc/passwd Report"), QStringLiteral("-..-etc-passwd Report")},
        {QStringLiteral(".hidden Report"), QStringLiteral("hidden Report")},
        {QStringLiteral("Na") + QChar(0) + QStringLiteral("me\tReport\n"), QStringLiteral("NameReport")},
        {QStringLiteral(" . "), QStringLiteral("Report")},
        {QStringLiteral("Café Ü Report"), QStringLiteral("Café Ü Report")},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.title.toStdString());
        const QString name = suggestedReportFileName(TitledReport(example.title), std::nullopt);
        EXPECT_EQ(name, example.expected);
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
        EXPECT_FALSE(name.contains(QChar(0)));
        EXPECT_FALSE(name.startsWith(QLatin1Char('.')));
    }
}

TEST(ReportFileTest, savingWritesEachFormAndAFailureNamesTheFile) {
    QTemporaryDir folder;
    const ReportBox box(std::make_shared<TitledReport>(QStringLiteral("R")));
    for (const ReportBox::Export& format : box.transferRepresentation()) {
        const QString path =
            folder.filePath(QStringLiteral("report.") + format.contentType.preferredFilenameExtension);
        // The file name uses each content type's preferred extension, and the bytes read back must
        // equal that form's convert() output.
        saveReport(format, path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), format.convert());
    }

    // The reason and what to do in plain words, never the system's own.
    QFile inTheWay(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    // mkpath makes "taken/report.csv" a folder, so the report's own path is taken by a directory.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("taken/report.csv")));
    const struct {
        const char* path;
        int error;
    } failures[] = {
        {"missing/folder/report.csv", ENOENT},
        {"file/report.csv", ENOTDIR},
        // A folder where the report belongs, which the saving file refuses before the system is asked.
        {"taken/report.csv", EISDIR},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.path);
        const QString unwritable = folder.filePath(QString::fromLatin1(failure.path));
        try {
            // Only the first export form is used; every failure comes from the path, not the form.
            saveReport(box.transferRepresentation().front(), unwritable);
            ADD_FAILURE() << "a save into a folder that is not there succeeded";
        } catch (const Platform::Error& error) {
            EXPECT_TRUE(error.description().contains(QStringLiteral("report.csv")));
            EXPECT_EQ(error.failureReason().toStdString(),
                      Platform::systemReason(failure.error, Platform::SystemAccess::write).toStdString());
            EXPECT_EQ(error.recoverySuggestion().toStdString(),
                      Platform::systemSuggestion(failure.error, Platform::SystemAccess::write).toStdString());
        }
        // Only the EISDIR path exists afterwards, because the folder made above is there; the
        // other two leave nothing behind.
        EXPECT_EQ(QFileInfo::exists(unwritable), failure.error == EISDIR);
    }
}

} // namespace
