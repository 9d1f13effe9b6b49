#include "app/data/AppDefaults.h"
#include "app/document/SessionWorker.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/ProgressSheet.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/log/LogCapture.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QDialog>
#include <QProgressBar>

namespace {

using ShellTesting::ShellTest;
using Tessery::SessionWorker;

class SheetTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }
};

TEST_F(SheetTest, eachWorkerFlagOpensItsSheetAndDismissingItLowersTheFlag) {
    Tessery::DocumentWindow& window = newWindow();
    SessionWorker& worker = window.worker();
    const struct {
        const char* sheet;
        const char* content;
        void (SessionWorker::*set)(bool);
        bool (SessionWorker::*get)() const;
    } cases[] = {
        {"settings_sheet", "document_settings", &SessionWorker::setShowSettings,
         &SessionWorker::showSettings},
        {"shot_importer_sheet", "shot_importer", &SessionWorker::setPresentShotImporter,
         &SessionWorker::presentShotImporter},
        {"wizard_sheet", "session_wizard", &SessionWorker::setPresentWizard, &SessionWorker::presentWizard},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.sheet);
        const QString name = QString::fromLatin1(example.sheet);
        EXPECT_EQ(window.sheets()->sheet(name), nullptr);
        (worker.*example.set)(true);
        QDialog* sheet = window.sheets()->sheet(name);
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_NE(sheet->findChild<QWidget*>(QString::fromLatin1(example.content)), nullptr);

        sheet->reject();
        EXPECT_FALSE((worker.*example.get)());
        EXPECT_EQ(window.sheets()->sheet(name), nullptr);

        // Lowering the flag closes the sheet as well.
        (worker.*example.set)(true);
        ASSERT_NE(window.sheets()->sheet(name), nullptr);
        (worker.*example.set)(false);
        EXPECT_EQ(window.sheets()->sheet(name), nullptr);
    }
}

TEST_F(SheetTest, theProgressSheetFollowsTheWorkAndCannotBeDismissed) {
    Tessery::DocumentWindow& window = newWindow();
    SessionWorker& worker = window.worker();
    Platform::assertMainThread();
    worker.beginWorking();
    QDialog* sheet = window.sheets()->sheet(QStringLiteral("progress_sheet"));
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    EXPECT_TRUE(sheet->isVisible());

    const auto progress = Keelstone::Progress::make();
    worker.setProgress(progress);
    progress->setDescription(QStringLiteral("Reading Metadata"));
    progress->setTotalUnitCount(4);
    progress->setCompletedUnitCount(3);
    auto* bar = sheet->findChild<QProgressBar*>(QStringLiteral("progress_bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return bar->maximum() == 4 && bar->value() == 3; }));

    worker.endWorking();
    EXPECT_EQ(window.sheets()->sheet(QStringLiteral("progress_sheet")), nullptr);
}

TEST_F(ShellTest, aNewDocumentOpensTheGuidedImportWhenTheSettingIsOn) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        defaults->setValue(Tessery::DefaultsKey::guidedImport, on);
        Platform::LogCapture log(QStringLiteral("Tessery"));
        Tessery::DocumentWindow& window = newWindow();
        EXPECT_EQ(window.worker().presentWizard(), on);
        EXPECT_EQ(window.sheets()->sheet(QStringLiteral("wizard_sheet")) != nullptr, on);
        EXPECT_EQ(log.messages().filter(QStringLiteral("New window is new document")).size(), 1);
        EXPECT_EQ(log.messages()
                      .filter(QStringLiteral("Presenting Guided Import for new window: %1").arg(on ? 1 : 0))
                      .size(),
                  1);
        window.worker().setPresentWizard(false);
    }

    // A reopened document is not new: the guided import stays closed.
    const QString path = savedDocument(QStringLiteral("Saved.shotlist"));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    Tessery::DocumentWindow* opened = scene->openPath(path, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->worker().presentWizard());
    EXPECT_EQ(log.messages().filter(QStringLiteral("New window is not new document")).size(), 1);
}

TEST_F(SheetTest, anIndexingRequestIsTakenOnceAndStartsIndexing) {
    Tessery::DocumentWindow& window = newWindow();
    Platform::LogCapture log(QStringLiteral("Tessery"));
    std::vector<QString> alerts;
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) {
            alerts.push_back(alert.description);
        }});
    for (int request = 1; request <= 2; ++request) {
        window.worker().setRunIndexing(true);
        EXPECT_FALSE(window.worker().runIndexing());
        // Without a capture folder each run ends in its failure, logged and told.
        EXPECT_TRUE(ShellTesting::waitUntil([&] {
            return log.messages().filter(QStringLiteral("Error indexing capture folder")).size() == request &&
                   alerts.size() == std::size_t(request);
        }));
    }
}

TEST_F(SheetTest, theMonitoringSettingReachesTheWorker) {
    Tessery::DocumentWindow& window = newWindow();
    EXPECT_TRUE(window.worker().enableLiveFolders());
    defaults->setValue(Tessery::DefaultsKey::enableLiveFolders, false);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return !window.worker().enableLiveFolders(); }));
}

} // namespace
