// Under a window manager (scripts/under-window-manager, a 1600×1000 screen), which frames
// each window with a title bar: a document window's frame lies inside the screen's
// available area, so the controls at the bottom of its sidebar are within reach.
#include "app/shell/tests/ShellFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;

class WindowFitTest : public ShellTest {};

TEST_F(WindowFitTest, theFirstWindowsFrameAndItsSidebarButtonsLieOnTheScreen) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"))
        << "run under scripts/under-window-manager";
    Tessery::DocumentWindow& window = newWindow();
    window.show();
    // The window manager has framed the window once its frame reaches above its contents.
    ASSERT_TRUE(waitUntil(
        [&] { return window.isVisible() && window.frameGeometry().top() < window.geometry().top(); }, 10000));
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(waitUntil([&] { return available.contains(window.frameGeometry()); }, 10000))
        << "frame " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "×" << window.frameGeometry().height() << " on "
        << available.width() << "×" << available.height();
    for (const char* name : {"addShots", "deleteShot"}) {
        SCOPED_TRACE(name);
        auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(available.contains(shown)) << shown.y() << "+" << shown.height();
    }
}

} // namespace
