#include "app/views/SidebarRowDelegate.h"
#include "app/views/SidebarShotTree.h"
#include "app/views/SidebarTreeModel.h"
#include "app/views/SidebarView.h"
#include "app/views/tests/ViewTestDocument.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/ui_extensions/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using ViewTesting::TestDocument;

void save(const QImage& image, const QString& name, qreal scale) {
    const QString folder = QString::fromLocal8Bit(qgetenv("TESSERY_GRAB_DIR"));
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QStringLiteral("%1/%2@%3x.png").arg(folder, name).arg(scale));
    }
}

// A shoot as a studio plans one, grouped by set list, with one shot selected, one
// dropped and file counts of several widths. With TESSERY_GRAB_DIR set the sidebar is
// saved there as a PNG for a person to look at.
TEST(SidebarLook, ARealisticSidebarDrawsInTheDarkPalette) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(TessUI::darkPalette());
    TestDocument doc;
    const std::int64_t hero = doc.addShot(QStringLiteral("Hero Front"), QStringLiteral("Portraits"), 1);
    doc.addFiles(hero, 12);
    doc.addFiles(
        doc.addShot(QStringLiteral("Hero Side"), QStringLiteral("Portraits"), 2, QStringLiteral("Profile")),
        3);
    doc.addShot(QStringLiteral("Detail Hands"), QStringLiteral("Portraits/Close-ups"));
    doc.addFiles(doc.addShot(QStringLiteral("Detail Eyes"), QStringLiteral("Portraits/Close-ups"), 4), 148);
    doc.addShot(QStringLiteral("Group Shot"), QStringLiteral("Team"), 1024 + 1);
    doc.addFiles(doc.addShot(QStringLiteral("Product 2"), std::nullopt, 1), 7);
    doc.addShot(QStringLiteral("Product 10"));
    doc.setNestingMode(Keelstone::NestingMode::setList);

    SidebarView view(doc.context());
    view.resize(260, 420);
    view.show();
    ASSERT_TRUE(::Testing::waitUntil([&] {
        return view.tree()->nestingMode() == Keelstone::NestingMode::setList &&
               view.tree()->treeModel()->indexOfShot(hero).isValid() &&
               view.tree()->treeModel()->rowCount() == 4;
    }));
    doc.worker().setNavigation(ContentViewSelection::shot(hero));
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Dark: the list's background is the palette's base colour, not white.
    EXPECT_LT(QColor(image.pixel(image.width() - 5, image.height() / 2)).lightness(), 80);

    save(image, QStringLiteral("sidebar"), view.devicePixelRatioF());

    // A drag hovering the Team group, and an empty document's controls.
    view.tree()->rowDelegate()->setDropTarget(
        view.tree()->treeModel()->indexOfGroup(QStringLiteral("/Team")));
    save(view.grab().toImage(), QStringLiteral("sidebar-drag"), view.devicePixelRatioF());
    TestDocument emptyDoc;
    SidebarView empty(emptyDoc.context());
    empty.resize(260, 200);
    empty.show();
    auto* label = empty.findChild<QWidget*>(QStringLiteral("importYourShotlist"));
    ASSERT_TRUE(::Testing::waitUntil([&] { return label->isVisible(); }));
    save(empty.grab().toImage(), QStringLiteral("sidebar-empty"), empty.devicePixelRatioF());
}

} // namespace
