/*
 * Tests the setup views against a SettingsSheetFixture. They cover the matching pattern wizard's
 * database writes, the shot importer's folder listing, import and failure logging, the document
 * buttons' enablement as folder bookmarks change, and the information window's counts and details
 * animation. Most views load and write asynchronously, so each test waits with waitUntil on a
 * counter or state the view exposes before asserting. Results are then read back through the
 * worker's dbQueue or the fixture's query helpers.
 */
#include "app/data/AppDefaults.h"
#include "app/document/MenubarProvider.h"
#include "app/views/settings/MatchingPatternWizard.h"
#include "app/views/setup/SessionWizard.h"
#include "app/views/setup/ShotImporterView.h"
#include "app/views/sidebar/DocumentActionButtons.h"
#include "app/views/status/ShotlistHUD.h"
#include "app/views/tests/SettingsSheetFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/TestEnvironment.h"
#include "session_core/database/DocumentSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Tessery;
using ::Testing::waitUntil;
using ViewTesting::SettingsSheetFixture;

namespace {

class SetupViews : public ::testing::Test {
protected:
    // Returns the name and pattern of every row flagged as both output and wizard-made, so
    // comparing with a one-element vector also checks that there is exactly one such row.
    std::vector<std::pair<QString, QString>> wizardOutputs() {
        return fixture.worker->dbQueue().read([](Platform::Sql::Database& db) {
            std::vector<std::pair<QString, QString>> rows;
            for (const auto& row : db.fetchAll(QStringLiteral(
                     "SELECT name, pattern FROM matchingPattern WHERE isOutput AND isWizard"))) {
                rows.emplace_back(row.get<QString>(0), row.get<QString>(1));
            }
            return rows;
        });
    }
    // Stores path as a file URL in the document's captureFolder setting through the worker's
    // database queue, the same queue the views read from.
    void setCaptureFolder(const QString& path) {
        Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                               QUrl::fromLocalFile(path), std::nullopt,
                                               fixture.worker->dbQueue());
    }

    // Google Test builds a new SetupViews for each test, so every test starts from a fresh fixture
    // and database.
    SettingsSheetFixture fixture;
};

TEST_F(SetupViews, WizardWritesTheCapturePatternAndOneOutputPatternNamedByTheRecipe) {
    MatchingPatternWizard wizard(fixture.context());
    // Two finished writes are needed before checking: the capture pattern and the single wizard
    // output pattern.
    ASSERT_TRUE(waitUntil([&] { return wizard.finishedWrites() >= 2; }));
    EXPECT_EQ(
        fixture.text(QStringLiteral("SELECT pattern FROM matchingPattern WHERE id = ?"), {fixture.capture}),
        QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"));
    EXPECT_EQ(wizardOutputs(), (std::vector<std::pair<QString, QString>>{
                                   {"Output", "{SessionPath}/{Filename}{OutputExtension jpg}"}}));

    // Choosing "grouped by recipe." and typing a recipe renames the same row.
    wizard.outputPicker()->setCurrentIndex(
        wizard.outputPicker()->findText(QStringLiteral("grouped by recipe.")));
    // setCurrentIndex does not emit activated, because Qt emits it only for user choices, so the
    // test emits it itself to drive the wizard's handler.
    wizard.outputPicker()->activated(wizard.outputPicker()->currentIndex());
    wizard.recipeField()->setFocus();
    QTest::keyClicks(wizard.recipeField(), QStringLiteral("Print"));
    // The count is taken after typing, so the wait below needs a write that finishes after this
    // point and the renamed row, not an earlier write.
    const int before = wizard.finishedWrites();
    ASSERT_TRUE(waitUntil([&] {
        return wizard.finishedWrites() > before &&
               wizardOutputs() == std::vector<std::pair<QString, QString>>{
                                      {"Print", "{OutputPattern}/{Filename}{OutputExtension jpg}"}};
    }));
    // The hand-made output patterns stay.
    EXPECT_EQ(fixture.integer(
                  QStringLiteral("SELECT count(*) FROM matchingPattern WHERE isOutput AND NOT isWizard")),
              2);
    // A deleted user preset leaves the picker empty and the document unchanged.
    fixture.defaults->setValue(MatchingPatternWizard::captureKey(), QStringLiteral("userDefined 999"));
    // A preset key naming id 999, which no preset has, leaves the picker with no selection (index
    // -1), and the capture pattern keeps the text it had before.
    EXPECT_EQ(wizard.capturePicker()->currentIndex(), -1);
    EXPECT_EQ(
        fixture.text(QStringLiteral("SELECT pattern FROM matchingPattern WHERE id = ?"), {fixture.capture}),
        QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"));
}

TEST_F(SetupViews, ImporterListsTheDeepestFoldersAndImportsShotsWithSetLists) {
    QTemporaryDir capture;
    // Three leaf folders two levels deep should give three table rows, with one column per level,
    // headed 1st and 2nd.
    for (const char* folder : {"Set A/Shot 1", "Set A/Shot 2", "Set B/Shot 3"}) {
        QDir(capture.path()).mkpath(folder);
    }
    setCaptureFolder(capture.path());
    ShotImporterView importer(fixture.context(), std::nullopt);
    // Waiting only for three rows could still see the listing in progress, so the importer must
    // also report it is no longer working.
    ASSERT_TRUE(waitUntil([&] { return importer.table()->rowCount() == 3 && !importer.working(); }));
    EXPECT_EQ(importer.table()->horizontalHeaderItem(0)->text(), QStringLiteral("1st"));
    EXPECT_EQ(importer.table()->horizontalHeaderItem(1)->text(), QStringLiteral("2nd"));
    // The deepest level is offered as the shot name and the level above it as the set list.
    EXPECT_EQ(importer.shotNamePicker()->currentText(), QStringLiteral("2nd"));
    EXPECT_EQ(importer.setListPicker()->currentText(), QStringLiteral("1st"));
    EXPECT_TRUE(importer.importButton()->isEnabled());

    QSignalSpy dismissed(&importer, &ShotImporterView::dismissed);
    importer.importButton()->click();
    // Clicking import dismisses the view once, synchronously, and raises the runIndexing window
    // request.
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(fixture.worker->window().raised(WindowRequest::runIndexing));
    const auto shots = fixture.worker->dbQueue().read([](Platform::Sql::Database& db) {
        QStringList result;
        for (const auto& row :
             db.fetchAll(QStringLiteral("SELECT name, setList FROM shotlist ORDER BY name"))) {
            result << row.get<QString>(0) + "|" + row.get<QString>(1);
        }
        return result;
    });
    // Each leaf folder becomes a shot named after itself, with its parent folder as set list;
    // ORDER BY name keeps the comparison independent of insert order.
    EXPECT_EQ(shots, (QStringList{"Shot 1|Set A", "Shot 2|Set A", "Shot 3|Set B"}));
}

TEST_F(SetupViews, ImporterWithoutCaptureFolderOrSubfoldersOffersNothing) {
    // With no capture folder set, the listing still completes at least once, leaving the table
    // empty and import disabled.
    ShotImporterView none(fixture.context(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return none.listings() >= 1; }));
    EXPECT_EQ(none.table()->rowCount(), 0);
    EXPECT_FALSE(none.importButton()->isEnabled());

    // An existing but empty capture folder has no levels to choose from, so both pickers show None
    // and import stays off.
    QTemporaryDir empty;
    setCaptureFolder(empty.path());
    ShotImporterView bare(fixture.context(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return bare.listings() >= 1 && !bare.working(); }));
    EXPECT_EQ(bare.shotNamePicker()->currentText(), QStringLiteral("None"));
    EXPECT_EQ(bare.setListPicker()->currentText(), QStringLiteral("None"));
    EXPECT_FALSE(bare.importButton()->isEnabled());
}

// A capture folder that is set but has become a loop of links is no missing folder:
// the listing's failure names it with the reason.
TEST_F(SetupViews, ImporterNamesACaptureFolderThatIsALoopOfLinks) {
    QTemporaryDir root;
    const QString capture = root.filePath(QStringLiteral("Capture"));
    ASSERT_TRUE(QDir().mkpath(capture));
    setCaptureFolder(capture);
    // The real folder is removed and replaced by a link named Capture whose relative target is
    // Capture in the same directory, so it resolves to itself.
    ASSERT_TRUE(QDir().rmdir(capture));
    ASSERT_EQ(::symlink("Capture", QFile::encodeName(capture).constData()), 0);
    // The capture starts before the importer is built, so the messages from its first listing are
    // recorded.
    Platform::LogCapture log(QStringLiteral("Tessery"));
    ShotImporterView importer(fixture.context(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return importer.listings() >= 1 && !importer.working(); }));
    EXPECT_EQ(importer.table()->rowCount(), 0);
    const QStringList messages = log.messages();
    EXPECT_FALSE(messages.contains(QStringLiteral("No capture folder is set, not listing directory.")));
    // filter keeps every message containing the text, and exactly one failure is expected; on a
    // mismatch all captured messages are printed.
    const QStringList failures = messages.filter(QStringLiteral("Failed to list directories is <private>: "));
    ASSERT_EQ(failures.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(failures.front().contains(QStringLiteral("Its path goes round in a circle of links.")))
        << failures.front().toStdString();
}

TEST_F(SetupViews, ButtonsFollowTheFolderBookmarks) {
    DocumentActionButtons buttons(fixture.context());
    // Button states are only meaningful after the first delivery of the document's settings.
    ASSERT_TRUE(waitUntil([&] { return buttons.deliveries() >= 1; }));
    const auto enabled = [&] {
        return std::vector<bool>{
            buttons.openWizard()->isEnabled(),        buttons.openFileImport()->isEnabled(),
            buttons.openShotImport()->isEnabled(),    buttons.indexCaptureFolder()->isEnabled(),
            buttons.indexOutputFolder()->isEnabled(), buttons.readMetadata()->isEnabled()};
    };
    // With no folder bookmarks, only the wizard and file import are enabled.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false, false, false}));
    QTemporaryDir capture;
    setCaptureFolder(capture.path());
    ASSERT_TRUE(waitUntil([&] { return buttons.indexCaptureFolder()->isEnabled(); }));
    // Setting a capture folder enables shot import, capture indexing and metadata reading; output
    // indexing stays off because no output folder is set.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, false, true}));

    QSignalSpy raised(&fixture.worker->window(), &WindowState::requestChanged);
    // The second trigger while the wizard request is already raised emits no further
    // requestChanged signal, so the spy counts one.
    buttons.openWizard()->trigger();
    buttons.openWizard()->trigger();
    EXPECT_EQ(raised.count(), 1);
    EXPECT_TRUE(fixture.worker->window().raised(WindowRequest::presentWizard));
}

TEST_F(SetupViews, InformationWindowShowsTheDocumentsCounts) {
    Platform::assertMainThread();
    const QUuid id = QUuid::createUuid();
    ShotlistHUD hud(id, *fixture.defaults);
    // Until counts arrive for this id, all six figures show a dash.
    EXPECT_EQ(hud.figures(), QStringList(6, QStringLiteral("—")));
    MenubarProvider::shared().updateShotCounts(Keelstone::ShotlistCounts(12, 5, 4, 2, 1, 3), id);
    // The third figure, 7, is not one of the constructor's arguments, so the window computes it
    // from the counts rather than copying one.
    EXPECT_EQ(hud.figures(), (QStringList{"12", "5", "7", "4", "2", "1"}));
    // The window is never shown here, so the row is checked through isVisibleTo against the
    // window, and the defaults guidedImport key is expected to read false.
    hud.setShowDetails(false);
    EXPECT_FALSE(hud.detailRow()->isVisibleTo(&hud));
    EXPECT_FALSE(fixture.defaults->boolValue(DefaultsKey::guidedImport));
    // A window with no document id has no counts to match and keeps the placeholders.
    ShotlistHUD none(std::nullopt, *fixture.defaults);
    EXPECT_EQ(none.figures(), QStringList(6, QStringLiteral("—")));
}

// The figures start at the window's top edge; switching the details on screen springs
// the row shut and open, settling with a slight overshoot.
TEST_F(SetupViews, InformationWindowSpringsItsDetailsAndHasNoTopMargin) {
    Platform::assertMainThread();
    const QUuid id = QUuid::createUuid();
    MenubarProvider::shared().updateShotCounts(Keelstone::ShotlistCounts(12, 5, 4, 2, 1, 3), id);
    ShotlistHUD hud(id, *fixture.defaults);
    hud.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hud));
    // The search starts at the window height and takes the smallest top edge of the direct
    // children; 0 means no top margin.
    int top = hud.height();
    for (const QWidget* child : hud.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        top = std::min(top, child->geometry().top());
    }
    EXPECT_EQ(top, 0);

    auto* animation = hud.findChild<QPropertyAnimation*>(QStringLiteral("hud_details_animation"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->propertyName(), QByteArray("maximumHeight"));
    const QEasingCurve curve = animation->easingCurve();
    EXPECT_EQ(curve.type(), QEasingCurve::Custom);
    double highest = 0;
    // The curve is sampled at 101 points from 0 to 1: a peak above 1 but below 1.02 is the slight
    // overshoot, and the final value must be exactly 1.
    for (int step = 0; step <= 100; ++step) {
        highest = std::max(highest, curve.valueForProgress(step / 100.0));
    }
    EXPECT_GT(highest, 1.0);
    EXPECT_LT(highest, 1.02);
    EXPECT_DOUBLE_EQ(curve.valueForProgress(1.0), 1.0);

    // The open height is read from the row's parent, the widget whose maximumHeight the animation
    // changes.
    const int open = hud.detailRow()->parentWidget()->height();
    hud.setShowDetails(false);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->startValue().toInt(), open);
    EXPECT_EQ(animation->endValue().toInt(), 0);
    // While the closing animation runs the row stays visible; it hides only once the animation
    // reaches its end.
    EXPECT_TRUE(hud.detailRow()->isVisibleTo(&hud));
    animation->setCurrentTime(animation->duration());
    EXPECT_FALSE(hud.detailRow()->isVisibleTo(&hud));

    hud.setShowDetails(true);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    // Opening starts from 0 and shows the row at once, so it stays visible throughout and after
    // the animation.
    EXPECT_EQ(animation->startValue().toInt(), 0);
    EXPECT_GT(animation->endValue().toInt(), 0);
    EXPECT_TRUE(hud.detailRow()->isVisibleTo(&hud));
    animation->setCurrentTime(animation->duration());
    EXPECT_TRUE(hud.detailRow()->isVisibleTo(&hud));
}

} // namespace
