#include "app/data/tests/Printers.h"
#include "app/views/SidebarControls.h"
#include "app/views/tests/ViewTestDocument.h"
#include "platform/testing/TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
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
    ASSERT_TRUE(::Testing::waitUntil([&] { return empty->isVisible(); }));
    EXPECT_FALSE(remove->isEnabled());

    QAction* addShot = controls.addMenu()->findChild<QAction*>(QStringLiteral("addShot"));
    ASSERT_NE(addShot, nullptr);
    EXPECT_EQ(addShot->text(), QStringLiteral("Add Shot"));
    addShot->trigger();
    ASSERT_TRUE(::Testing::waitUntil([&] { return remove->isEnabled() && !empty->isVisible(); }));
    const ContentViewSelection selected = doc.worker().navigation();
    ASSERT_EQ(selected.kind, ContentViewSelection::Kind::shot);
    EXPECT_EQ(doc.worker().dbQueue().read([&](Platform::Sql::Database& db) {
        return db.fetchValue<QString>(QStringLiteral("SELECT name FROM shotlist WHERE id = ?"),
                                      {selected.shotID});
    }),
              QStringLiteral("New Shot"));

    remove->click();
    ASSERT_TRUE(::Testing::waitUntil([&] { return empty->isVisible(); }));
    EXPECT_EQ(doc.worker().navigation().kind, ContentViewSelection::Kind::overview);
    EXPECT_FALSE(remove->isEnabled());
}

TEST(SidebarControls, ImportItemsRaiseFlagsAndTheCaptureFolderOneNeedsItsBookmark) {
    TestDocument doc;
    SidebarControls controls(doc.context());
    QMenu& menu = *controls.addMenu();
    QAction* fromFolder = menu.findChild<QAction*>(QStringLiteral("openShotImport"));
    ASSERT_NE(fromFolder, nullptr);
    EXPECT_FALSE(fromFolder->isEnabled());
    menu.findChild<QAction*>(QStringLiteral("openWizard"))->trigger();
    menu.findChild<QAction*>(QStringLiteral("openFileImport"))->trigger();
    EXPECT_TRUE(doc.worker().presentWizard());
    EXPECT_TRUE(doc.worker().presentFileImporter());
    doc.setFolders(true, false);
    ASSERT_TRUE(::Testing::waitUntil([&] { return fromFolder->isEnabled(); }));
    fromFolder->trigger();
    EXPECT_TRUE(doc.worker().presentShotImporter());
}

} // namespace
