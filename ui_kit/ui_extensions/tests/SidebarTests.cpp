/*
 * Tests the sidebar widgets. These are a button with a fixed frame, a pair of add and remove
 * buttons, a sidebar that stacks content, an optional divider and a button bar, and a helper that
 * pins a bar under a list. The tests lay out shown widgets and compare geometry. They also click
 * through QTest while counting signals or callbacks, and grab rendered pixels to check backgrounds
 * and the focus frame.
 */
#include "QtPrinters.h"
#include "ui_kit/ui_extensions/Sidebar.h"
#include "ui_kit/ui_extensions/SidebarButton.h"
#include "ui_kit/ui_extensions/SidebarButtons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace TessUIExtensions;

namespace {

TEST(SidebarButton, takesItsFixedFrameWhateverTheLabel) {
    QWidget bar;
    auto* layout = new QHBoxLayout(&bar);
    auto* button =
        new SidebarButton(QStringLiteral("plus"), QStringLiteral("A title far wider than the frame"));
    layout->addWidget(button);
    bar.resize(400, 60);
    bar.show();
    layout->activate();
    // The frame is 28.5 wide, and the widget built on it is 29 by 24.
    EXPECT_EQ(button->size(), QSize(29, 24));
    EXPECT_EQ(SidebarButton::frameSize, QSizeF(28.5, 24));
}

TEST(SidebarButton, wholeRectangleTakesClicks) {
    // A transparent brush gives the button no visible fill, yet clicks anywhere in it still
    // register.
    SidebarButton button(QStringLiteral("minus"), QStringLiteral("Remove"), QBrush(Qt::transparent));
    button.show();
    QSignalSpy clicked(&button, &SidebarButton::clicked);
    // The corners are transparent parts of the symbol.
    for (const QPoint point : {QPoint(0, 0), QPoint(28, 23), QPoint(28, 0), QPoint(14, 12)}) {
        QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, point);
    }
    EXPECT_EQ(clicked.count(), 4);
}

TEST(SidebarButton, foregroundFollowsPressAndEnabledState) {
    QWidget parent;
    auto* button = new SidebarButton(QStringLiteral("plus"), QStringLiteral("Add"), &parent);
    parent.show();
    EXPECT_EQ(button->foreground(), SidebarButton::Foreground::secondary);
    // The foreground is secondary at rest and primary while pressed.
    button->setDown(true);
    EXPECT_EQ(button->foreground(), SidebarButton::Foreground::primary);
    button->setDown(false);
    // Disabling the parent disables the button, which then uses the tertiary foreground and emits
    // no clicks.
    parent.setEnabled(false);
    EXPECT_EQ(button->foreground(), SidebarButton::Foreground::tertiary);
    QSignalSpy clicked(button, &SidebarButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(button->font().bold());
}

TEST(SidebarButton, drawsOnTheBarsBackgroundWithAFocusFrame) {
    QWidget bar;
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x40, 0x60));
    bar.setPalette(palette);
    // The bar fills its own background with a known colour, so finding that colour inside the
    // button proves the button paints no background.
    bar.setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(&bar);
    auto* button = new SidebarButton(QStringLiteral("plus"), QStringLiteral("Add"));
    auto* other = new SidebarButton(QStringLiteral("minus"), QStringLiteral("Remove"));
    layout->addWidget(button);
    layout->addWidget(other);
    bar.show();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    // The corner shows the bar through the button: no background of its own.
    other->setFocus(Qt::TabFocusReason);
    const QImage unfocused = button->grab().toImage();
    EXPECT_EQ(QColor(unfocused.pixel(1, 1)), QColor(0x20, 0x40, 0x60));
    // Keyboard focus draws a frame in the highlight colour along the edge.
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    const QImage focused = button->grab().toImage();
    // A pixel one row below the top at mid-width, where the focus frame runs along the edge.
    const QColor edge(focused.pixel(button->width() / 2, 1));
    EXPECT_NE(edge, QColor(unfocused.pixel(button->width() / 2, 1)));
    // Hues within 20 degrees count as the highlight colour.
    EXPECT_LT(std::abs(edge.hue() - palette.color(QPalette::Highlight).hue()), 20);
    // A given background still fills the frame.
    SidebarButton clear(QStringLiteral("plus"), QStringLiteral("Add"), QBrush(Qt::red));
    EXPECT_EQ(QColor(clear.grab().toImage().pixel(1, 1)), QColor(Qt::red));
}

TEST(SidebarButtons, removeDisabledLeavesAddWorking) {
    int added = 0;
    int removed = 0;
    // true starts with remove disabled, and the lambdas count the add and remove callbacks.
    SidebarButtons buttons(
        true, [&] { ++added; }, [&] { ++removed; });
    buttons.show();
    EXPECT_EQ(buttons.addButton()->text(), QStringLiteral("Add"));
    EXPECT_EQ(buttons.removeButton()->text(), QStringLiteral("Remove"));
    EXPECT_FALSE(buttons.removeButton()->isEnabled());
    QTest::mouseClick(buttons.addButton(), Qt::LeftButton);
    // Clicking the disabled remove button must not call its callback.
    QTest::mouseClick(buttons.removeButton(), Qt::LeftButton);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 0);
    buttons.setRemoveDisabled(false);
    QTest::mouseClick(buttons.removeButton(), Qt::LeftButton);
    EXPECT_EQ(removed, 1);
    // Both sit at the leading end.
    EXPECT_LT(buttons.addButton()->x(), buttons.removeButton()->x());
    // On their own the buttons show text beside the icon, while inside a sidebar they show the
    // icon only.
    EXPECT_EQ(buttons.addButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST(Sidebar, withoutDividerTheBarStillStandsAtTheBottom) {
    auto* buttons = new SidebarButtons(false, {}, {});
    // The leading false leaves out the divider, which the test looks up by object name.
    Sidebar sidebar(false, new QListWidget, buttons);
    sidebar.resize(240, 400);
    sidebar.show();
    sidebar.layout()->activate();
    EXPECT_EQ(sidebar.findChild<QFrame*>(QStringLiteral("divider")), nullptr);
    // bottom() is inclusive, so a bar reaching the sidebar's last row ends at height - 1.
    EXPECT_EQ(sidebar.buttonBar()->geometry().bottom(), sidebar.height() - 1);
    EXPECT_EQ(buttons->addButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST(Sidebar, contentFillsTheHeightTheBarLeaves) {
    auto* list = new QListWidget;
    auto* buttons = new SidebarButtons(false, {}, {});
    Sidebar sidebar(list, buttons);
    for (const int height : {400, 900}) {
        sidebar.resize(240, height);
        sidebar.show();
        sidebar.layout()->activate();
        const QFrame* divider = sidebar.findChild<QFrame*>(QStringLiteral("divider"));
        const int spacing = sidebar.layout()->spacing();
        EXPECT_EQ(list->geometry().top(), 0) << height;
        // Exactly one layout spacing separates the list from the divider, and at both heights the
        // list takes all the extra height.
        EXPECT_EQ(list->geometry().bottom() + 1 + spacing, divider->geometry().top()) << height;
        EXPECT_EQ(sidebar.buttonBar()->geometry().bottom(), height - 1) << height;
    }
    // The bar pads its buttons once: they start 8 from the leading edge, not 16.
    EXPECT_EQ(buttons->addButton()->mapTo(&sidebar, QPoint(0, 0)).x(), 8);
}

TEST(Sidebar, dividerSitsBetweenContentAndBar) {
    Sidebar sidebar(new QListWidget, new SidebarButtons(false, {}, {}));
    sidebar.resize(240, 400);
    sidebar.show();
    sidebar.layout()->activate();
    const QFrame* divider = sidebar.findChild<QFrame*>(QStringLiteral("divider"));
    ASSERT_NE(divider, nullptr);
    EXPECT_GE(divider->geometry().top(), sidebar.content()->geometry().bottom());
    EXPECT_LE(divider->geometry().bottom(), sidebar.buttonBar()->geometry().top());
}

TEST(BottomBar, listEndsAboveTheBar) {
    auto* list = new QListWidget;
    for (int i = 0; i < 100; ++i) {
        list->addItem(QStringLiteral("Row %1").arg(i));
    }
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto* add = new QToolButton;
    add->setText(QStringLiteral("Add"));
    barLayout->addWidget(add);
    // The test owns the wrapper that bottomBar returns, and 12 becomes the bar's left edge within
    // it.
    std::unique_ptr<QWidget> wrapper(bottomBar(list, Qt::AlignLeft, 12, bar));
    wrapper->resize(200, 300);
    wrapper->show();
    wrapper->layout()->activate();
    const QWidget* pinned = wrapper->findChild<QWidget*>(QStringLiteral("bottomBar"));
    // The list stops exactly where the pinned bar starts, so the two do not overlap.
    EXPECT_EQ(list->geometry().bottom() + 1, pinned->geometry().top());
    EXPECT_EQ(pinned->geometry().bottom(), wrapper->height() - 1);
    EXPECT_EQ(bar->geometry().left(), 12);
    // Tool buttons placed in the pinned bar are switched to show the icon only.
    EXPECT_EQ(add->toolButtonStyle(), Qt::ToolButtonIconOnly);
    list->scrollToBottom();
    const QRect last = list->visualItemRect(list->item(99));
    // After scrolling to the end, the last row lies within the viewport, so the bar does not cover
    // it.
    EXPECT_LE(last.bottom(), list->viewport()->height());
}

} // namespace
