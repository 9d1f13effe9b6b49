/*
 * Tests UpdatesPreferencesView against a real Updater and TessUpdaterDelegate that share one
 * settings file and a local FeedServer: which controls are enabled as automatic checks turn on and
 * off, how the interval picker maps seconds to its three entries, that each checkbox writes its
 * setting, and what Check Now shows for a found update, a broken feed and an up-to-date feed.
 * Dialogs are answered through a ScopedDialogOverride so that no test waits for a person, and
 * formatLastCheck is checked against a fixed time.
 */
#include "platform/testing/TestEnvironment.h"
#include "platform/updates/tests/FeedServer.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "updater/IncludeBetaReleases.h"
#include "updater/TessUpdaterDelegate.h"
#include "updater/UpdateAlertDriver.h"
#include "updater/UpdatesPreferencesView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Tessery;
using Platform::Updater;

namespace {

class UpdatesPane : public ::testing::Test {
protected:
    // The bundle is built here because its feed address needs the server's port; members are built
    // in declaration order, so server exists before bundle, and bundle and defaults exist before
    // updater and delegate.
    UpdatesPane()
        : bundle{QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("0.1.0"),
                 QVariantMap{
                     {Updater::feedURLKey,
                      server.url(QStringLiteral("photo.vantmere.Tessery/releases/feed.xml")).toString()}}}
        , updater(defaults, bundle)
        , delegate(bundle, defaults) {
        // Lets the updater fetch the FeedServer's plain HTTP loopback address.
        defaults.setValue(Updater::Keys::allowLoopbackHTTP, true);
        updater.setDelegate(&delegate);
    }

    QTemporaryDir folder;
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
    Platform::Testing::FeedServer server;
    Updater::Bundle bundle;
    Updater updater;
    TessUpdaterDelegate delegate;
};

// Automatic checks start off, which disables the interval picker and automatic downloads while
// betas, system profile and Check Now stay enabled. Clicking the box turns checks on and enables
// both; changing the setting through the updater redraws the pane.
TEST_F(UpdatesPane, AutomaticChecksEnableTheIntervalAndDownloads) {
    UpdatesPreferencesView pane(updater, delegate, defaults);
    EXPECT_FALSE(pane.automaticChecksBox()->isChecked());
    const auto enabledStates = [&] {
        return std::vector<bool>{pane.frequencyPicker()->isEnabled(),
                                 pane.automaticDownloadsBox()->isEnabled(), pane.betasBox()->isEnabled(),
                                 pane.systemProfileBox()->isEnabled(), pane.checkNowButton()->isEnabled()};
    };
    EXPECT_EQ(enabledStates(), (std::vector<bool>{false, false, true, true, true}));
    const double interval = updater.updateCheckInterval();
    pane.automaticChecksBox()->click();
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_EQ(enabledStates(), (std::vector<bool>{true, true, true, true, true}));
    // Only the automatic-check setting was written.
    EXPECT_FALSE(defaults.hasStoredValue(Updater::Keys::checkInterval));
    EXPECT_EQ(updater.updateCheckInterval(), interval);
    // A change made elsewhere redraws the pane.
    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(pane.automaticChecksBox()->isChecked());
    EXPECT_EQ(enabledStates(), (std::vector<bool>{false, false, true, true, true}));
}

// 3600, 86400 and 604800 seconds select Hourly, Daily and Weekly; 7200 matches no entry, so
// nothing is selected, leaving index -1 and empty text.
TEST_F(UpdatesPane, IntervalPickerShowsTheThreeFrequencies) {
    UpdatesPreferencesView pane(updater, delegate, defaults);
    const struct {
        double seconds;
        QString shown;
    } cases[] = {{3600, "Hourly"}, {86400, "Daily"}, {604800, "Weekly"}, {7200, ""}};
    for (const auto& row : cases) {
        updater.setUpdateCheckInterval(row.seconds);
        EXPECT_EQ(pane.frequencyPicker()->currentText(), row.shown) << row.seconds;
    }
    EXPECT_EQ(pane.frequencyPicker()->currentIndex(), -1);
    // Emitting activated stands for a pick by the user, which setCurrentIndex alone would not
    // signal; index 2 is Weekly, so 604800 seconds is written.
    emit pane.frequencyPicker()->activated(2);
    EXPECT_EQ(updater.updateCheckInterval(), 604800);
}

TEST_F(UpdatesPane, CheckboxesWriteTheirSettings) {
    UpdatesPreferencesView pane(updater, delegate, defaults);
    // Automatic checks go on first so the automatic-downloads box is enabled; click() does nothing
    // on a disabled button.
    updater.setAutomaticallyChecksForUpdates(true);
    pane.betasBox()->click();
    EXPECT_TRUE(defaults.value(includeBetasKey).toBool());
    EXPECT_TRUE(pane.betasBox()->isChecked());
    // With betas on, the delegate's address moves from the releases path to the betas path on the
    // same server.
    EXPECT_EQ(delegate.feedURLString(),
              server.url(QStringLiteral("photo.vantmere.Tessery/betas/feed.xml")).toString());
    pane.automaticDownloadsBox()->click();
    EXPECT_TRUE(updater.automaticallyDownloadsUpdates());
    pane.systemProfileBox()->click();
    EXPECT_TRUE(updater.sendsSystemProfile());
}

// The feed offers 0.2.0, so Check Now asks whether to get it. The driver's opener records each
// address it is given, and after the check the last-check label changes from "Never" to today's
// time.
TEST_F(UpdatesPane, CheckNowShowsTheOutcomeAndTheLastCheckDate) {
    server.put(QStringLiteral("photo.vantmere.Tessery/releases/feed.xml"),
               Platform::Testing::FeedServer::feed({{"0.2.0", "https://example.org/download/0.2.0"}}));
    std::vector<QUrl> opened;
    updater.setUserDriver(std::make_unique<UpdateAlertDriver>([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    }));
    std::vector<TessUI::Dialogs::Question> questions;
    // A failed check alerts; answered here, so that it fails the test instead of waiting
    // for a person.
    std::vector<TessUI::Dialogs::Alert> alerts;
    TessUI::Dialogs::ScopedDialogOverride answer(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts.push_back(alert); },
         .ask =
             [&](QWidget*, const TessUI::Dialogs::Question& question) {
                 questions.push_back(question);
                 // Answering 0 chooses the first button; the test then expects the download
                 // address to have been opened.
                 return std::optional<int>(0);
             }});
    UpdatesPreferencesView pane(updater, delegate, defaults);
    EXPECT_EQ(pane.lastCheckLabel()->text(), "Never");
    pane.checkNowButton()->click();
    // Waits for either dialog, so a failed check shows up as an alert instead of a timeout.
    ASSERT_TRUE(::Testing::waitUntil([&] { return !questions.empty() || !alerts.empty(); }, 20000));
    ASSERT_TRUE(alerts.empty()) << alerts.front().description.toStdString() << " "
                                << alerts.front().failureReason.toStdString();
    EXPECT_EQ(questions.front().text, "A new version of Tessery is available!");
    EXPECT_TRUE(questions.front().informativeText.contains(QStringLiteral("0.2.0")));
    EXPECT_TRUE(questions.front().informativeText.contains(QStringLiteral("Faster indexing.")));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl("https://example.org/download/0.2.0")});
    // The label may change after the question is answered, so it is waited for separately with the
    // default timeout.
    ASSERT_TRUE(::Testing::waitUntil([&] { return pane.lastCheckLabel()->text() != "Never"; }));
    EXPECT_TRUE(pane.lastCheckLabel()->text().startsWith(QStringLiteral("Today at ")));
}

// A check the user asked for alerts on a feed that cannot be read, and alerts again when the
// feed's version equals the running 0.1.0; a background check on the same broken feed adds no
// alert.
TEST_F(UpdatesPane, FailedChecksTheUserAskedForAreShown) {
    std::vector<TessUI::Dialogs::Alert> alerts;
    TessUI::Dialogs::ScopedDialogOverride answer(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts.push_back(alert); }});
    updater.setUserDriver(std::make_unique<UpdateAlertDriver>());
    // The feed is cut-off XML, which the updater cannot read.
    server.put(QStringLiteral("photo.vantmere.Tessery/releases/feed.xml"), "<updates><release>");
    updater.checkForUpdates();
    ASSERT_TRUE(::Testing::waitUntil([&] { return alerts.size() == 1; }, 20000));
    EXPECT_EQ(alerts[0].description, "The update information could not be read.");
    // An automatic check logs its failure only.
    updater.checkForUpdatesInBackground();
    ASSERT_TRUE(::Testing::waitUntil([&] { return !updater.isChecking(); }, 20000));
    EXPECT_EQ(alerts.size(), 1u);
    // Up to date.
    server.put(QStringLiteral("photo.vantmere.Tessery/releases/feed.xml"),
               Platform::Testing::FeedServer::feed({{"0.1.0", "https://example.org/0.1.0"}}));
    updater.checkForUpdates();
    ASSERT_TRUE(::Testing::waitUntil([&] { return alerts.size() == 2; }, 20000));
    EXPECT_EQ(alerts[1].description, "You're up to date!");
}

// With now fixed, no date gives "Never", a minute earlier "Today at", a day earlier "Yesterday
// at", and three days earlier the long date, which contains the year.
TEST(LastCheckText, RelativeDays) {
    const QDateTime now(QDate(2026, 12, 14), QTime(15, 0));
    EXPECT_EQ(UpdatesPreferencesView::formatLastCheck(std::nullopt, now), "Never");
    EXPECT_TRUE(UpdatesPreferencesView::formatLastCheck(now.addSecs(-60), now).startsWith("Today at "));
    EXPECT_TRUE(UpdatesPreferencesView::formatLastCheck(now.addDays(-1), now).startsWith("Yesterday at "));
    EXPECT_TRUE(
        UpdatesPreferencesView::formatLastCheck(now.addDays(-3), now).contains(QStringLiteral("2026")));
}

} // namespace
