#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/SidebarSectionList.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/sidebar/SidebarRowDelegate.h"
#include "app/views/sidebar/SidebarShotTree.h"
#include "app/views/sidebar/SidebarTreeModel.h"
#include "ui_kit/ui_extensions/Appearance.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

using Platform::Sql::Database;
using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using Tessery::ContentViewSelection;

class SidebarWindow : public ShellTest {
protected:
    // A saved document grouped by set list: "Hero" and "Detail" in the set list
    // "Portraits", "Wide" at the top level; its window opened, nothing edited.
    Tessery::DocumentWindow& openGroupedDocument() {
        Platform::Document* document = controller->newDocument();
        auto& shotlist = DocumentTesting::shotlist(document);
        DocumentTesting::finish(shotlist.seeding());
        shotlist.worker()->dbQueue().write([](Database& db) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, setList, status) VALUES "
                                      "('Hero', 'Portraits', 0), ('Detail', 'Portraits', 0), "
                                      "('Wide', NULL, 0)"));
            db.execute(QStringLiteral("UPDATE documentSettings SET sidebarNestingMode = 1"));
        });
        const QString path = folder.filePath(QStringLiteral("Grouped.shotlist"));
        controller->saveAs(*document, path);
        controller->discard(*document);
        Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
        if (window == nullptr) {
            throw std::runtime_error("the document did not open");
        }
        window->show();
        EXPECT_TRUE(waitUntil([&] { return window->isWhole(); }));
        tree = window->findChild<Tessery::SidebarShotTree*>();
        const bool built = waitUntil([&] {
            return tree->nestingMode() == Keelstone::NestingMode::setList &&
                   tree->treeModel()->indexOfGroup(QStringLiteral("/Portraits")).isValid();
        });
        EXPECT_TRUE(built);
        DocumentTesting::drainMainThread();
        return *window;
    }

    std::int64_t shotID(Tessery::DocumentWindow& window, const QString& name) {
        return *window.worker().dbQueue().read([&](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM shotlist WHERE name = ?"),
                                               {name});
        });
    }

    // Clicks the middle of a row of the tree, with the modifiers given.
    void clickRow(const QModelIndex& index, Qt::KeyboardModifiers modifiers = {}) {
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualRect(index).center());
    }

    Tessery::SidebarShotTree* tree = nullptr;
};

TEST_F(SidebarWindow, theShotTreeIsTheShotlistSectionUnderTheFixedRows) {
    Tessery::DocumentWindow& window = newWindow();
    QWidget* sidebar = window.contentView()->sidebar();
    auto* header = sidebar->findChild<QLabel*>(QStringLiteral("sidebarSectionHeader"));
    auto* shots = sidebar->findChild<Tessery::SidebarShotTree*>();
    ASSERT_TRUE(header && shots);
    EXPECT_EQ(header->text(), QStringLiteral("Shotlist"));
    EXPECT_TRUE(header->isVisible());
    const auto top = [&](const QWidget* widget) { return widget->mapTo(sidebar, QPoint()).y(); };
    EXPECT_LT(top(window.contentView()->sections()), top(header));
    EXPECT_LT(top(header), top(shots));
}

// The controls at the sidebar's foot stand 3 points in from its leading edge and 3 up
// from its bottom, and the empty state's symbol 8.5 further in: 11.5 from the edge.
TEST_F(SidebarWindow, theControlsStandThreePointsInFromTheSidebarsLeadingAndBottomEdges) {
    Tessery::DocumentWindow& window = newWindow();
    window.resize(1200, 700);
    window.show();
    QWidget* sidebar = window.contentView()->sidebar();
    auto* empty = sidebar->findChild<QWidget*>(QStringLiteral("importYourShotlist"));
    auto* add = sidebar->findChild<QWidget*>(QStringLiteral("addShots"));
    auto* remove = sidebar->findChild<QWidget*>(QStringLiteral("deleteShot"));
    ASSERT_TRUE(empty && add && remove);
    ASSERT_TRUE(waitUntil([&] { return empty->isVisible(); }));
    const auto inSidebar = [&](const QWidget* widget) {
        return QRect(widget->mapTo(sidebar, QPoint()), widget->size());
    };
    EXPECT_EQ(inSidebar(add).left(), 3);
    EXPECT_EQ(sidebar->height() - 1 - inSidebar(add).bottom(), 3);
    EXPECT_EQ(sidebar->height() - 1 - inSidebar(remove).bottom(), 3);
    EXPECT_EQ(inSidebar(empty).left(), 3);

    // The symbol's ink, drawn at 2×, against the sidebar's edge: 23 pixels in.
    constexpr qreal ratio = 2;
    QImage drawn(empty->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    empty->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    const int extent = empty->fontMetrics().height() - 2;
    const QImage symbol = TessUIExtensions::symbolImage(QStringLiteral("arrow.turn.left.down"),
                                                        QSize(extent, extent), Qt::black, ratio);
    const auto firstInkColumn = [](const QImage& image) {
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qAlpha(image.pixel(x, y)) > 0) {
                    return x;
                }
            }
        }
        return -1;
    };
    ASSERT_GE(firstInkColumn(symbol), 0);
    ASSERT_GE(firstInkColumn(drawn), 0);
    EXPECT_EQ(qRound(inSidebar(empty).left() * ratio) + firstInkColumn(drawn) - firstInkColumn(symbol), 23);
}

// Opening and closing a group is stored with the document but is no edit: closing the
// window afterwards asks nothing.
TEST_F(SidebarWindow, openingAndClosingAGroupLeavesTheDocumentUnedited) {
    Tessery::DocumentWindow& window = openGroupedDocument();
    ASSERT_FALSE(window.isWindowModified());
    const QModelIndex group = tree->treeModel()->indexOfGroup(QStringLiteral("/Portraits"));
    const bool wasExpanded = tree->isExpanded(group);
    const auto storedState = [&] {
        return window.worker().dbQueue().read([](Database& db) {
            return db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT state FROM sidebarGroupState WHERE groupPath = '/Portraits'"));
        });
    };
    // A click on the group's disclosure arrow, then one more to close it again.
    for (const bool expanded : {!wasExpanded, wasExpanded}) {
        const QRect row = tree->visualRect(group);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(row.left() - tree->indentation() / 2, row.center().y()));
        ASSERT_EQ(tree->isExpanded(group), expanded);
        ASSERT_TRUE(waitUntil([&] { return storedState() == std::int64_t(expanded); }));
    }
    DocumentTesting::drainMainThread();
    EXPECT_FALSE(window.document()->isEdited());
    EXPECT_FALSE(window.isWindowModified());

    int questions = 0;
    TessUI::Dialogs::Handlers handlers;
    handlers.ask = [&](QWidget*, const TessUI::Dialogs::Question&) {
        ++questions;
        return std::optional<int>(1);
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(questions, 0);
}

// Ctrl+click on the row that is shown leaves it selected, in the shot tree and in the
// fixed rows alike: the sidebar always shows what the detail column shows.
TEST_F(SidebarWindow, ctrlClickOnTheShownRowKeepsItSelected) {
    Tessery::DocumentWindow& window = openGroupedDocument();
    Tessery::SessionWorker& worker = window.worker();
    const std::int64_t wide = shotID(window, QStringLiteral("Wide"));
    const QModelIndex row = tree->treeModel()->indexOfShot(wide);
    ASSERT_TRUE(row.isValid());
    clickRow(row);
    ASSERT_EQ(worker.window().navigation(), ContentViewSelection::shot(wide));
    clickRow(row, Qt::ControlModifier);
    EXPECT_TRUE(tree->selectionModel()->isSelected(tree->treeModel()->indexOfShot(wide)));
    EXPECT_EQ(worker.window().navigation(), ContentViewSelection::shot(wide));

    Tessery::SidebarSectionList* sections = window.contentView()->sections();
    QListWidgetItem* overview = sections->rowFor(ContentViewSelection::Kind::overview);
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QTest::mouseClick(sections->viewport(), Qt::LeftButton, modifiers,
                          sections->visualItemRect(overview).center());
        EXPECT_TRUE(overview->isSelected());
        EXPECT_EQ(worker.window().navigation(),
                  ContentViewSelection::section(ContentViewSelection::Kind::overview));
        EXPECT_TRUE(tree->selectionModel()->selectedIndexes().isEmpty());
    }
}

// A shoot as a studio plans one, grouped by set list, with one shot shown, one dropped
// and file counts of several widths, in the window's own sidebar: the fixed rows, the
// "Shotlist" header, the tree and the controls. With TESSERY_GRAB_DIR set the sidebar
// is saved there as a PNG, with a drag over a group and in an empty document too.
TEST_F(SidebarWindow, aRealisticSidebarDrawsInTheDarkPalette) {
    // What start-up gives every window.
    TessUI::applyAppearance(*qApp);
    Tessery::DocumentWindow& window = newWindow();
    Tessery::SessionWorker& worker = window.worker();
    const auto addShot = [&](const char* name, const char* setList, int status, const char* nickname,
                             int files) {
        return worker.dbQueue().write([&](Database& db) {
            db.execute(
                QStringLiteral("INSERT INTO shotlist (name, setList, status, nickname) VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(name),
                 setList ? Platform::Sql::DatabaseValue(QString::fromUtf8(setList))
                         : Platform::Sql::DatabaseValue(),
                 status,
                 nickname ? Platform::Sql::DatabaseValue(QString::fromUtf8(nickname))
                          : Platform::Sql::DatabaseValue()});
            const std::int64_t id = db.lastInsertedRowID();
            for (int file = 0; file < files; ++file) {
                db.execute(
                    QStringLiteral("INSERT INTO captureFile (path, fileSize, shotlistId) VALUES (?, 1, ?)"),
                    {QStringLiteral("%1/IMG_%2.IIQ").arg(id).arg(file), id});
            }
            return id;
        });
    };
    const QString grabs = QString::fromLocal8Bit(qgetenv("TESSERY_GRAB_DIR"));
    QWidget* sidebar = window.contentView()->sidebar();
    const auto save = [&](const QString& name) {
        const QImage image = sidebar->grab().toImage();
        if (!grabs.isEmpty()) {
            QDir().mkpath(grabs);
            image.save(QStringLiteral("%1/%2.png").arg(grabs, name));
        }
        return image;
    };
    window.resize(1200, 700);
    window.show();
    // The empty document first: the controls point to the imports.
    auto* emptyLabel = sidebar->findChild<QWidget*>(QStringLiteral("importYourShotlist"));
    ASSERT_NE(emptyLabel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return emptyLabel->isVisible(); }));
    save(QStringLiteral("sidebar-empty"));

    const std::int64_t hero = addShot("Hero Front", "Portraits", 1, nullptr, 12);
    addShot("Hero Side", "Portraits", 2, "Profile", 3);
    addShot("Detail Hands", "Portraits/Close-ups", 0, nullptr, 0);
    addShot("Detail Eyes", "Portraits/Close-ups", 4, nullptr, 148);
    addShot("Group Shot", "Team", 1024 + 1, nullptr, 0);
    addShot("Product 2", nullptr, 1, nullptr, 7);
    addShot("Product 10", nullptr, 0, nullptr, 0);
    worker.shotlist().setNestingMode(Keelstone::NestingMode::setList);
    tree = sidebar->findChild<Tessery::SidebarShotTree*>();
    ASSERT_TRUE(waitUntil([&] {
        return tree->nestingMode() == Keelstone::NestingMode::setList &&
               tree->treeModel()->indexOfShot(hero).isValid() && tree->treeModel()->rowCount() == 4;
    }));
    tree->expandAllGroups();
    worker.window().setNavigation(ContentViewSelection::shot(hero));
    ASSERT_TRUE(waitUntil([&] { return !emptyLabel->isVisible(); }));
    const QImage image = save(QStringLiteral("sidebar"));
    ASSERT_FALSE(image.isNull());
    // Dark: the list's background is the palette's base colour, not white.
    EXPECT_LT(QColor(image.pixel(image.width() - 5, image.height() / 2)).lightness(), 80);

    tree->rowDelegate()->setDropTarget(tree->treeModel()->indexOfGroup(QStringLiteral("/Team")));
    tree->viewport()->update();
    save(QStringLiteral("sidebar-drag"));
}

} // namespace
