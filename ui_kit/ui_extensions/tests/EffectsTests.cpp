/*
 * Checks small UI helpers one behaviour at a time. The helpers cover a shape chosen from two and
 * inset, interpolation of an effect's offset, opacity, scale and blur, and a boolean binding for
 * whether a value is in a set. The rest are a listener for modifier-key changes and closing a
 * sheet or window from a widget inside it. Each test builds its own objects, so no state is shared
 * between tests.
 */
#include "QtPrinters.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/ui_extensions/DismissSheet.h"
#include "ui_kit/ui_extensions/EitherShape.h"
#include "ui_kit/ui_extensions/KeyboardEvent.h"
#include "ui_kit/ui_extensions/Membership.h"
#include "ui_kit/ui_extensions/VisualEffect.h"

#include <QDialog>
#include <QMainWindow>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <set>

using namespace TessUIExtensions;

namespace {

TEST(EitherShape, drawsTheChosenShapeInset) {
    // With the flag false the second shape is chosen. An inset of 2 on each side turns the 100 by
    // 50 rect into a 96 by 46 rect at (2,2), so the path must equal an ellipse in that rect.
    const EitherShape<RectangleShape, EllipseShape> shape(false, RectangleShape(), EllipseShape(), 2);
    const QPainterPath path = shape.path(QRectF(0, 0, 100, 50));
    EXPECT_EQ(path, EllipseShape().path(QRectF(2, 2, 96, 46)));
    EXPECT_EQ(path.boundingRect(), QRectF(2, 2, 96, 46));
    // No inset is given and the flag is true, so the path is the rectangle's own path over the
    // same rect.
    const EitherShape<RectangleShape, EllipseShape> first(true, RectangleShape(), EllipseShape());
    EXPECT_EQ(first.path(QRectF(0, 0, 10, 10)), RectangleShape().path(QRectF(0, 0, 10, 10)));
}

TEST(EitherShape, insetsAddUp) {
    const EitherShape<RectangleShape, RoundedRectangleShape> shape(
        true, [] { return RectangleShape(); }, [] { return RoundedRectangleShape(); });
    EXPECT_EQ(shape.insetAmount, 0);
    // Shapes may also come from factory lambdas. Each inset call adds to the stored amount rather
    // than replacing it, so 3 then 4 gives 7.
    EXPECT_EQ(shape.inset(3).inset(4).insetAmount, 7);
}

TEST(VisualEffect, interpolatedForms) {
    const VisualEffect effect;
    // Halfway from 0 to 10 gives 5 on both axes of the offset.
    EXPECT_EQ(effect.interpolatedOffset(0, 10, 0.5).offset, QPointF(5, 5));
    // With a Through value the offset goes out and back: 0 at the start, 10 at progress 0.5 and 0
    // again at progress 1.
    EXPECT_EQ(effect.interpolatedOffset(0, 0, Through{10}, 0).offset, QPointF(0, 0));
    EXPECT_EQ(effect.interpolatedOffset(0, 0, Through{10}, 0.5).offset, QPointF(10, 10));
    EXPECT_EQ(effect.interpolatedOffset(0, 0, Through{10}, 1).offset, QPointF(0, 0));
    // Unlike Through, a Control value of 10 between two ends of 0 yields only 5 at the midpoint.
    EXPECT_DOUBLE_EQ(effect.interpolatedOpacity(0, 0, Control{10}, 0.5).opacity, 5);
    EXPECT_DOUBLE_EQ(effect.interpolatedScale(1, 2, 1.5).scale, 2.5); // progress is not clamped
    // A quarter of the way from 0 to 8 gives a blur radius of 2.
    EXPECT_DOUBLE_EQ(effect.interpolatedBlur(0, 8, 0.25).blurRadius, 2);
}

TEST(VisualEffect, scaleIsAboutTheCentre) {
    // Doubling the scale keeps the centre (50,25) fixed, so the origin maps to 50 - 2·50 = -50 and
    // 25 - 2·25 = -25.
    const QTransform transform = VisualEffect().interpolatedScale(1, 2, 1).transform(QRectF(0, 0, 100, 50));
    EXPECT_EQ(transform.map(QPointF(50, 25)), QPointF(50, 25));
    EXPECT_EQ(transform.map(QPointF(0, 0)), QPointF(-50, -25));
}

TEST(Membership, writesTheSetBackEvenWhenUnchanged) {
    QSet<int> set{1, 2};
    int writes = 0;
    // The setter counts its calls, so the test can see writes that leave the set unchanged.
    const Binding<QSet<int>> binding{[&] { return set; },
                                     [&](const QSet<int>& value) {
                                         ++writes;
                                         set = value;
                                     }};
    Binding<bool> member = membershipBinding(2, binding);
    EXPECT_TRUE(member());
    // Setting true for an element already present still calls the setter once, with the same set.
    member = true;
    EXPECT_EQ(set, (QSet<int>{1, 2}));
    EXPECT_EQ(writes, 1);
    // Clearing an absent element, 5, also writes the unchanged set back.
    membershipBinding(5, binding) = false;
    EXPECT_EQ(set, (QSet<int>{1, 2}));
    EXPECT_EQ(writes, 2);
    // Setting false for a present element removes it, leaving only 1.
    member = false;
    EXPECT_EQ(set, QSet<int>{1});
}

TEST(Membership, toggleInsertsAndRemoves) {
    std::set<QString> set;
    QCheckBox* toggle = membershipToggle(QStringLiteral("Show RAW"), QStringLiteral("raw"),
                                         Binding<std::set<QString>>::of(set), QStringLiteral("photo"));
    // The test takes ownership of the returned check box so it is deleted when the test ends.
    std::unique_ptr<QCheckBox> owner(toggle);
    EXPECT_FALSE(toggle->isChecked());
    // Each click flips whether "raw" is in the set the binding refers to, so the set goes from
    // empty to holding it and back to empty.
    toggle->click();
    EXPECT_EQ(set.count(QStringLiteral("raw")), 1u);
    toggle->click();
    EXPECT_TRUE(set.empty());
    // With the last argument given, the toggle carries an icon.
    EXPECT_FALSE(toggle->icon().isNull());
}

TEST(KeyboardEvent, shiftPressAndReleaseReportTwice) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* content = new QWidget;
    layout->addWidget(content);
    std::vector<Qt::KeyboardModifiers> reported;
    KeyView* keyView =
        onModifierFlagsChanged(content, [&](Qt::KeyboardModifiers flags) { reported.push_back(flags); });
    window.show();
    window.activateWindow();
    // The returned key view must hold focus before keys are sent, or no modifier change would
    // reach it.
    ASSERT_TRUE(Testing::waitUntil([&] { return keyView->hasFocus(); }));
    // Through the window, as the platform delivers keys: the focus widget gets them.
    QTest::keyPress(window.windowHandle(), Qt::Key_Shift);
    QTest::keyRelease(window.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    // A letter key changes no modifier and adds no report. The two expected entries are the Shift
    // press, with Shift set, and the Shift release, without it.
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_TRUE(reported[0].testFlag(Qt::ShiftModifier));
    EXPECT_FALSE(reported[1].testFlag(Qt::ShiftModifier));
}

TEST(DismissSheet, closesTheSheetOnly) {
    QMainWindow window;
    window.show();
    auto* sheet = new QDialog(&window);
    // A window-modal dialog on the main window plays the part of a sheet.
    sheet->setWindowModality(Qt::WindowModal);
    auto* content = new QWidget(sheet);
    sheet->open();
    EXPECT_TRUE(sheet->isVisible());
    // Called with a widget inside the dialog, it rejects the dialog but leaves the main window
    // shown.
    dismissSheet(content);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_TRUE(window.isVisible());
}

TEST(DismissSheet, withoutASheetClosesTheWindow) {
    QWidget window;
    auto* content = new QWidget(&window);
    window.show();
    // With no dialog above the content, the enclosing top-level window is closed instead.
    dismissSheet(content);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
