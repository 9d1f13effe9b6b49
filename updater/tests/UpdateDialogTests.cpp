/*
 * Tests how the update dialogs treat what the feed supplies and what Check Now says while a check
 * is already running. The first test hands an UpdateAlertDriver an update whose version and notes
 * carry HTML, reads the labels of the modal box once it appears, then dismisses it. The CheckNow
 * fixture points the feed at a loopback server that accepts the connection but never answers, so a
 * background check stays running until the test closes that server. Alerts are caught through a
 * ScopedDialogOverride, so no step waits for a person.
 */
#include "platform/testing/TestEnvironment.h"
#include "platform/updates/Updater.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "updater/TessUpdaterDelegate.h"
#include "updater/UpdateAlertDriver.h"
#include "updater/UpdatesPreferencesView.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Tessery;
using Platform::Updater;

namespace {

// The labels of the message box that is open, read once it shows; then it is dismissed.
struct OpenBox {
    // A copy of what one label showed, taken before the box is rejected, so the test can check it
    // after the box is gone.
    struct Label {
        QString text;
        Qt::TextFormat format;
        bool opensLinks;
        bool linksAccessible;
    };
    std::vector<Label> labels;
    bool seen = false;

    // Polls every 50 ms on the event loop until a QMessageBox is the active modal widget. The test
    // reads seen as soon as showUpdateFound returns, so this must be armed before that call, and
    // the box is read and dismissed while that call is still running.
    void readWhenShown() {
        QTimer::singleShot(50, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                // No box yet: look again 50 ms later.
                readWhenShown();
                return;
            }
            for (const QLabel* label : box->findChildren<QLabel*>()) {
                // Labels without text are left out, so only labels that display text are checked.
                if (!label->text().isEmpty()) {
                    labels.push_back({label->text(), label->textFormat(), label->openExternalLinks(),
                                      label->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse)});
                }
            }
            seen = true;
            // Rejecting the box closes it, which lets the call that opened it return.
            box->reject();
        });
    }
};

// The notes hold a link to a local file and the version holds a link of its own; every label must
// show plain text with its links neither opened nor clickable, and the opener callback must never
// be called.
TEST(UpdateDialog, FeedTextIsShownAsPlainTextWithoutLinks) {
    std::vector<QUrl> opened;
    UpdateAlertDriver driver([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const QString notes = QStringLiteral("<b>Faster</b> <a href=\"file:///etc/passwd\">read this</a>");
    const QString version = QStringLiteral("<a href=\"http://example.org\">9.9</a>");
    OpenBox box;
    box.readWhenShown();
    driver.showUpdateFound(
        {version, QDate(2026, 12, 1), notes, QUrl(QStringLiteral("https://example.org/9.9"))},
        QStringLiteral("0.1.0"));
    ASSERT_TRUE(box.seen);
    bool notesShown = false;
    for (const OpenBox::Label& label : box.labels) {
        SCOPED_TRACE(label.text.toStdString());
        EXPECT_EQ(label.format, Qt::PlainText);
        EXPECT_FALSE(label.opensLinks);
        EXPECT_FALSE(label.linksAccessible);
        // The raw markup has to appear as written in some label, which shows the notes reached the
        // box unchanged instead of being rendered.
        notesShown = notesShown || label.text.contains(notes);
    }
    EXPECT_TRUE(notesShown);
    EXPECT_TRUE(opened.empty());
}

class CheckNow : public ::testing::Test {
protected:
    // Lets the updater fetch a plain HTTP address on 127.0.0.1.
    CheckNow() { defaults.setValue(Updater::Keys::allowLoopbackHTTP, true); }

    static std::unique_ptr<QTcpServer> listening() {
        auto server = std::make_unique<QTcpServer>();
        // Port 0 lets the system pick a free port; bundle reads it back through serverPort().
        EXPECT_TRUE(server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        return server;
    }

    // Members are built in declaration order: defaults needs folder, bundle needs silent's port,
    // and updater and delegate need both defaults and bundle.
    QTemporaryDir folder;
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
    // A feed server that takes the connection and never answers.
    std::unique_ptr<QTcpServer> silent = listening();
    Updater::Bundle bundle{
        QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("0.1.0"),
        QVariantMap{
            {Updater::feedURLKey, QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(silent->serverPort())}}};
    Updater updater{defaults, bundle};
    TessUpdaterDelegate delegate{bundle, defaults};
};

TEST_F(CheckNow, PressedWhileACheckRunsSaysSoAndTheCheckEndsShown) {
    std::vector<TessUI::Dialogs::Alert> alerts;
    const TessUI::Dialogs::ScopedDialogOverride answer(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts.push_back(alert); }});
    updater.setUserDriver(std::make_unique<UpdateAlertDriver>());
    UpdatesPreferencesView pane(updater, delegate, defaults);

    // An automatic check is under way when the user asks, twice.
    updater.checkForUpdatesInBackground();
    ASSERT_TRUE(updater.isChecking());
    // Each press during a running check gives its own in-progress alert, so two presses give two
    // alerts.
    pane.checkNowButton()->click();
    pane.checkNowButton()->click();
    ASSERT_EQ(alerts.size(), 2u);
    for (const auto& alert : alerts) {
        EXPECT_EQ(alert.description, QStringLiteral("A check for updates is already in progress."));
    }
    // The server goes: the check fails, and since the user asked, the failure is shown.
    silent.reset();
    ASSERT_TRUE(::Testing::waitUntil([&] { return !updater.isChecking(); }, 30000));
    ASSERT_EQ(alerts.size(), 3u);
    // The third alert reports the failure, so its text differs from the in-progress message.
    EXPECT_NE(alerts[2].description, alerts[0].description);
}

} // namespace
