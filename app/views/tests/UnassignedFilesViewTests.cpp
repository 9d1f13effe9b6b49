#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/UnassignedFilesModel.h"
#include "app/views/tables/UnassignedFilesView.h"
#include "app/views/tests/TableFixtures.h"
#include "app/views/tests/ViewTesting.h"
#include "platform/apple_events/RunningApplications.h"
#include "platform/apple_events/ScriptHost.h"
#include "platform/apple_events/testing/FakeRunningApplications.h"
#include "platform/apple_events/testing/RecordingScriptHost.h"
#include "platform/testing/ModelTesting.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using Tessery::UnassignedFilesModel;
// Each test's table model is under Qt's model tester.
using UnassignedFilesView = Testing::WithCheckedModels<Tessery::UnassignedFilesView>;
using ViewTesting::columnTexts;
using ViewTesting::eventually;
using ViewTesting::TableDocument;

// Unassigned files are listed in filename order with numbers compared by value (b_2 before b_10),
// not in path order, which would put "Stray/Deep/b_10.IIQ" before "Stray/b_2.IIQ".
TEST(UnassignedFilesView, ListsTheFilesNoShotClaimsByPath) {
    TableDocument document;
    document.addFile(QStringLiteral("Stray/b_2.IIQ"), std::nullopt, 3, 2);
    document.addFile(QStringLiteral("a_10.IIQ"), std::nullopt);
    document.addFile(QStringLiteral("Stray/Deep/b_10.IIQ"), std::nullopt);
    UnassignedFilesView view(document.context());
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 3; }));
    EXPECT_EQ(columnTexts(*view.model(), UnassignedFilesModel::filename),
              (QStringList{"a_10.IIQ", "b_2.IIQ", "b_10.IIQ"}));
    // A file at the capture root has an empty parent folder.
    EXPECT_EQ(columnTexts(*view.model(), UnassignedFilesModel::parentFolder),
              (QStringList{"", "Stray", "Stray/Deep"}));
    // Row 2 is b_10, whose rating is 0, so there is no tool tip.
    EXPECT_TRUE(view.model()->index(2, UnassignedFilesModel::rating).data(Qt::ToolTipRole).isNull());
    // The header must not offer click-to-sort with an indicator.
    EXPECT_FALSE(view.table()->horizontalHeader()->sectionsClickable() &&
                 view.table()->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(view.footerText(), QStringLiteral("3 images"));

    // Assigning a file takes it out of the table without any action.
    document.run(QStringLiteral("UPDATE captureFile SET shotlistId = ? WHERE path = 'a_10.IIQ'"),
                 {document.shotID(QStringLiteral("Hero"))});
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 2; }));
    EXPECT_EQ(view.footerText(), QStringLiteral("2 images"));
    // With an empty selection every entry exists but is disabled.
    std::unique_ptr<QMenu> menu(view.makeContextMenu({}));
    QStringList entries;
    for (QAction* action : menu->actions()) {
        entries << action->text();
        EXPECT_FALSE(action->isEnabled());
    }
    EXPECT_EQ(entries, (QStringList{"Show in Finder", "Show in Capture One", "Read Metadata"}));
}

// The Capture One entry through the recording fake: not running, nothing is sent and
// nothing is shown; a failing selection shows one alert.
TEST(UnassignedFilesView, CaptureOneEntryNotRunningIsSilentAndAFailureAlertsOnce) {
    // A process-wide setting, so it is reset at the end of the test.
    CaptureOne::CaptureOne::setScriptURLOverride(QUrl::fromLocalFile("/Applications/Tessery/Actions.scpt"));
    auto host = std::make_shared<Testing::RecordingScriptHost>();
    auto applications = std::make_shared<Testing::FakeRunningApplications>();
    Platform::ScopedScriptHost hostScope{host};
    Platform::ScopedRunningApplications applicationsScope{applications};
    // Only Finder is running, so Capture One is not.
    applications->setApplications({{QString("com.apple.finder"), std::nullopt, 1, "Finder"}});

    TableDocument document;
    const std::int64_t id = document.addFile(QStringLiteral("Stray/one.IIQ"), std::nullopt);
    UnassignedFilesView view(document.context());
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 1; }));
    QStringList alerts;
    // Collects each alert's description in place of showing a dialog.
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts << alert.description; }});
    const auto choose = [&] {
        std::unique_ptr<QMenu> menu(view.makeContextMenu({id}));
        // The entry is found by object name, not by its visible text.
        menu->findChild<QAction*>(QStringLiteral("selectInCaptureOne"))->trigger();
    };
    choose();
    // The task has run and posted back.
    ViewTesting::finishTasks();
    // While Capture One is not running, no script handler is called and no alert appears.
    EXPECT_TRUE(host->handlers().isEmpty());
    EXPECT_TRUE(alerts.isEmpty());

    applications->setApplications(
        {{QString("com.captureone.captureone16"), std::nullopt, 42, "Capture One"}});
    // Makes the host report this error message when that handler is called.
    host->fail(QStringLiteral("selectVariantsInFolder"),
               {{Platform::AppleScriptErrorMessage, "No such folder"}});
    choose();
    ASSERT_TRUE(eventually([&] { return !alerts.isEmpty(); }));
    // Draining the remaining tasks after the first alert lets the next check confirm that exactly
    // one alert was shown.
    ViewTesting::finishTasks();
    EXPECT_EQ(alerts, QStringList{"No such folder"});
    // The handlers run in this order: activation first, then selection.
    EXPECT_EQ(host->handlers(),
              (QStringList{QStringLiteral("activateCaptureOne"), QStringLiteral("selectVariantsInFolder")}));
    CaptureOne::CaptureOne::setScriptURLOverride(std::nullopt);
}

} // namespace
