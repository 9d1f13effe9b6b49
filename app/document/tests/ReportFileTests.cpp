#include "app/document/ReportFile.h"
#include "platform/core/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;

// A report whose title is fixed text, as a shot or document name can make it.
class TitledReport : public Report {
public:
    explicit TitledReport(QString title)
        : m_title(std::move(title)) {}
    QStringList titles() const override { return {QStringLiteral("Name")}; }
    std::vector<QStringList> itemRows() const override { return {{QStringLiteral("Hero")}}; }
    QString title(const std::optional<QString>&) const override { return m_title; }

private:
    QString m_title;
};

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
        saveReport(format, path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), format.convert());
    }

    const QString unwritable = folder.filePath(QStringLiteral("missing/folder/report.csv"));
    try {
        saveReport(box.transferRepresentation().front(), unwritable);
        ADD_FAILURE() << "a save into a missing folder succeeded";
    } catch (const Platform::Error& error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("report.csv")));
        EXPECT_FALSE(error.failureReason().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(unwritable));
}

} // namespace
