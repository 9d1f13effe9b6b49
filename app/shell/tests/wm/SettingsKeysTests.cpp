// Under a window manager (scripts/under-window-manager), with keys pressed on the X
// server as the user presses them: the Settings window, which has no menu bar, closes
// with Ctrl+W and quits the application with Ctrl+Q while it has the focus, as a
// document window does.
#include "app/shell/tests/ShellFixture.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;

bool pressOnKeyboard(const QString& keys) {
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

class SettingsKeysTest : public ShellTest {
protected:
    // The Settings window, from the document window's menu, once it has the focus.
    QWidget* shownSettings(Tessery::DocumentWindow& window) {
        auto* item = window.menuBar()->findChild<QAction*>(QStringLiteral("app_settings"));
        EXPECT_NE(item, nullptr);
        if (item == nullptr) {
            return nullptr;
        }
        item->trigger();
        QWidget* settings = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] {
                settings = QApplication::activeWindow();
                return settings != nullptr && settings->inherits("Tessery::SettingsWindow");
            },
            10000));
        return settings;
    }
};

TEST_F(SettingsKeysTest, ctrlWClosesTheSettingsWindowAndCtrlQQuitsWhileItHasTheFocus) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"))
        << "run under scripts/under-window-manager";
    // A saved document: a new one puts its guided set-up in front, whenever it comes.
    Tessery::DocumentWindow* opened =
        scene->openPath(savedDocument(QStringLiteral("Shoot.shotlist")), nullptr);
    ASSERT_NE(opened, nullptr);
    Tessery::DocumentWindow& window = *opened;
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, 10000));

    QPointer<QWidget> settings = shownSettings(window);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(pressOnKeyboard(QStringLiteral("ctrl+w")));
    // Closed, and gone as the event loop deletes it.
    EXPECT_TRUE(waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return settings.isNull();
        },
        10000));
    EXPECT_EQ(scene->windows().size(), 1U);

    settings = shownSettings(window);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(pressOnKeyboard(QStringLiteral("ctrl+q")));
    EXPECT_TRUE(waitUntil([&] { return scene->windows().empty(); }, 10000));
    EXPECT_TRUE(settings.isNull() || !settings->isVisible());
}

} // namespace
