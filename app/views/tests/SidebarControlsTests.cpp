/*
 * Tests the sidebar's control bar: the "Import your shotlist" empty state, the delete button and
 * the add menu with its import items. Each test builds a TestDocument and shows a SidebarControls
 * on its context. The controls learn about the shotlist, the navigation and the folders from
 * deliveries, so every check that depends on the document waits with waitUntil instead of reading
 * at once. In the first test the steps depend on each other: adding a shot navigates to it, and
 * deleting that shot returns navigation to the overview.
 */
#include "app/data/tests/Printers.h"
#include "app/views/sidebar/SidebarControls.h"
#include "app/views/tests/ViewTestDocument.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using ViewTesting::TestDocument;

TEST(SidebarControls, EmptyStateAddAndDeleteFollowTheShotlistAndTheSelection) {
    TestDocument doc;
    SidebarControls controls(doc.context());
    controls.show();
    auto* empty = controls.findChild<QWidget*>(QStringLiteral("importYourShotlist"));
    auto* remove = controls.findChild<QAbstractButton*>(QStringLiteral("deleteShot"));
    auto* add = controls.findChild<QAbstractButton*>(QStringLiteral("addShots"));
    ASSERT_TRUE(empty && remove && add);
    EXPECT_EQ(add->text(), QStringLiteral("Add Shots"));
    EXPECT_EQ(add->toolTip(), QStringLiteral("Add shots and import shotlists"));
    // The empty state appears only after the controls have received the empty shotlist, so its
    // visibility is waited for, not read right away.
    ASSERT_TRUE(::Testing::waitUntil([&] { return empty->isVisible(); }));
    EXPECT_FALSE(remove->isEnabled());

    QAction* addShot = controls.addMenu()->findChild<QAction*>(QStringLiteral("addShot"));
    ASSERT_NE(addShot, nullptr);
    EXPECT_EQ(addShot->text(), QStringLiteral("Add Shot"));
    // Adding a shot does two things: it fills the shotlist, which hides the empty state, and it
    // navigates to the new shot, which enables delete.
    addShot->trigger();
    ASSERT_TRUE(::Testing::waitUntil([&] { return remove->isEnabled() && !empty->isVisible(); }));
    // The new shot's id is taken from the window's navigation and read back from the database to
    // check the default name it was given.
    const ContentViewSelection selected = doc.worker().window().navigation();
    ASSERT_EQ(selected.kind, ContentViewSelection::Kind::shot);
    EXPECT_EQ(doc.worker().dbQueue().read([&](Platform::Sql::Database& db) {
        return db.fetchValue<QString>(QStringLiteral("SELECT name FROM shotlist WHERE id = ?"),
                                      {selected.shotID});
    }),
              QStringLiteral("New Shot"));

    // Deleting the only shot empties the list again, so the empty state returns, navigation falls
    // back to the overview and nothing is left to delete.
    remove->click();
    ASSERT_TRUE(::Testing::waitUntil([&] { return empty->isVisible(); }));
    EXPECT_EQ(doc.worker().window().navigation().kind, ContentViewSelection::Kind::overview);
    EXPECT_FALSE(remove->isEnabled());
}

// The first column holding ink, in device pixels; -1 for an empty image.
int firstInkColumn(const QImage& image) {
    // Columns are scanned left to right and each column top to bottom, so the first pixel with
    // nonzero alpha marks the leftmost inked column.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return x;
            }
        }
    }
    return -1;
}

// "Import your shotlist" stands 8.5 points in from the bar's margin: on a 2× screen its
// symbol's ink starts 17 pixels further in than the symbol's own.
TEST(SidebarControls, TheEmptyStateLabelIsInsetByEightAndAHalfPoints) {
    TestDocument doc;
    SidebarControls controls(doc.context());
    controls.show();
    auto* empty = controls.findChild<QWidget*>(QStringLiteral("importYourShotlist"));
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(::Testing::waitUntil([&] { return empty->isVisible(); }));
    // The image is filled transparent at twice the pixel ratio, and only the children are drawn,
    // so any pixel with alpha belongs to the label or its symbol.
    constexpr qreal ratio = 2;
    QImage drawn(empty->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    empty->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // The symbol is drawn alone at the same square size and ratio, so its own inset from the edge
    // of its box can be subtracted.
    const int extent = empty->fontMetrics().height() - 2;
    const QImage symbol = TessUIExtensions::symbolImage(QStringLiteral("arrow.turn.left.down"),
                                                        QSize(extent, extent), Qt::black, ratio);
    ASSERT_GE(firstInkColumn(symbol), 0);
    // Example: 8.5 points × 2 = 17 device pixels between the ink drawn in the label and the ink of
    // the symbol alone.
    EXPECT_EQ(firstInkColumn(drawn) - firstInkColumn(symbol), 17);
}

// The menu's imports are the document's set-up buttons themselves: "Guided Import" bold
// with its image and help text, the capture-folder import only with a capture folder.
TEST(SidebarControls, ImportItemsAreTheSetUpButtonsAndRaiseTheirFlags) {
    TestDocument doc;
    SidebarControls controls(doc.context());
    QMenu& menu = *controls.addMenu();
    // On a missing name this records a failure without stopping and returns nullptr, which the
    // ASSERT_TRUE further down then turns into a stop.
    const auto item = [&](const char* name) -> QAction* {
        for (QAction* action : menu.actions()) {
            if (action->objectName() == QLatin1String(name)) {
                return action;
            }
        }
        ADD_FAILURE() << "no menu item " << name;
        return nullptr;
    };
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(texts, (QStringList{"Add Shot", "-", "Guided Import", "Import from File",
                                  "Import from Capture Folder"}));
    QAction* wizard = item("OpenWizardButton");
    QAction* fromFile = item("OpenFileImportButton");
    QAction* fromFolder = item("OpenShotImportButton");
    ASSERT_TRUE(wizard && fromFile && fromFolder);
    EXPECT_TRUE(wizard->font().bold());
    EXPECT_FALSE(wizard->icon().isNull());
    EXPECT_EQ(wizard->toolTip(), QStringLiteral("Open Guided Import"));
    EXPECT_FALSE(fromFile->font().bold());

    // The capture-folder item is checked only after at least one delivery, so its disabled state
    // comes from the document rather than from how the item was built.
    ASSERT_TRUE(::Testing::waitUntil([&] { return controls.deliveries() > 0; }));
    EXPECT_FALSE(fromFolder->isEnabled());
    wizard->trigger();
    fromFile->trigger();
    EXPECT_TRUE(doc.worker().window().raised(WindowRequest::presentWizard));
    EXPECT_TRUE(doc.worker().window().raised(WindowRequest::presentFileImporter));
    // After the folders change, the item becomes enabled through a later delivery, so it is waited
    // for before it is triggered.
    doc.setFolders(true, false);
    ASSERT_TRUE(::Testing::waitUntil([&] { return fromFolder->isEnabled(); }));
    fromFolder->trigger();
    EXPECT_TRUE(doc.worker().window().raised(WindowRequest::presentShotImporter));
}

} // namespace
