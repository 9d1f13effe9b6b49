// Saves the screen, window manager's title bar included, with files whose names hold
// direction overrides, tabs and line ends, and a narrowed column whose title is a long
// pattern name, in the dark appearance as PNGs in the build folder ("screenshots",
// suffixed with the screen scale) for a person to look at.
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/sql/Database.h"
#include "session_core/database/MatchingPattern.h"
#include "ui_kit/ui_extensions/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using Tessery::ContentViewSelection;

// Adds nothing to ShellTest; the test uses its savedDocument, scene and waitUntil helpers.
class ShownNamesScreenshots : public ShellTest {};

TEST_F(ShownNamesScreenshots, namesAndANarrowedColumnInTheDarkAppearance) {
    // Only the xcb platform has the window manager draw a title bar into the grab, so any other
    // platform fails here at once, naming the script to run under.
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"))
        << "run under scripts/under-window-manager";
    // Applied before any window is opened, so the grabs show the dark appearance.
    TessUI::applyAppearance(*qApp);
    const QString folderPath = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // The result of mkpath is not checked; a folder that cannot be made shows up as a failed save
    // below.
    QDir().mkpath(folderPath);
    // A scale of 2 gives the suffix "@2x" in every saved file name.
    const QString scale = QString::number(qApp->devicePixelRatio());

    // These two documents are saved but never opened here.
    savedDocument(QStringLiteral("Shoot\tCtrl+Q.shotlist"));
    savedDocument(QStringLiteral("\u05E6\u05D9\u05DC\u05D5\u05DD 2.shotlist"));
    // Only this document, whose name holds a direction override, is opened.
    const QString path = savedDocument(QStringLiteral("Invoice\u202Egpj.exe.shotlist"));
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    std::int64_t shot = 0;
    // The lambda captures `shot` by reference and sets it to the new shotlist row's id, used later
    // to navigate to the shot.
    window->worker().dbQueue().write([&](Platform::Sql::Database& db) {
        // Fifteen repeats of the ten-character "Web Large " give a 150-character pattern name and
        // so a very wide column title.
        Keelstone::MatchingPattern::create(QStringLiteral("Web Large ").repeated(15),
                                           QStringLiteral("{Filename}_web.jpg"), true, false, db);
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Hero', 1)"));
        shot = db.lastInsertedRowID();
        // Five files under "Hero/", each of size 100 and tied to the shot, which is why the shot's
        // table is later awaited at exactly five rows.
        for (const QString& name :
             {QStringLiteral("\u202Eevil\u202C_0001.IIQ"), QStringLiteral("Line\nBreak_0002.IIQ"),
              QStringLiteral("Tab\tName_0003.IIQ"), QStringLiteral("\u05E6\u05D9\u05DC\u05D5\u05DD_0004.IIQ"),
              QStringLiteral("Hero_0005.IIQ")}) {
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, shotlistId) VALUES (?, 100, ?)"),
                {QStringLiteral("Hero/") + name, shot});
        }
    });
    window->show();
    // Waits up to 10000 ms until the frame reaches above the client area, meaning the window
    // manager has framed the window.
    ASSERT_TRUE(waitUntil(
        [&] { return window->isVisible() && window->frameGeometry().top() < window->geometry().top(); },
        10000));
    const auto save = [&](const QString& name) {
        QCoreApplication::processEvents();
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            if (shown->isVisible()) {
                shown->repaint();
            }
        }
        EXPECT_TRUE(window->screen()->grabWindow(0).save(folderPath +
                                                         QStringLiteral("/%1@%2x.png").arg(name, scale)));
    };

    window->worker().window().setNavigation(
        ContentViewSelection::section(ContentViewSelection::Kind::overview));
    // qobject_cast gives nullptr when the detail view is some other view, which the next assertion
    // catches.
    auto* overview = qobject_cast<Tessery::ShotlistOverviewView*>(window->contentView()->detail()->view());
    ASSERT_NE(overview, nullptr);
    // "Output" and the long name.
    ASSERT_TRUE(waitUntil([&] {
        // The pattern columns come later than the view itself, hence the wait.
        return overview->model()->columnCount() == Tessery::ShotlistOverviewModel::fixedColumnCount + 2;
    }));
    const int longName = Tessery::ShotlistOverviewModel::fixedColumnCount + 1;
    // Scrolling to row 0 needs the one "Hero" shot row to exist.
    overview->table()->scrollTo(overview->model()->index(0, longName));
    save(QStringLiteral("names-overview-long-pattern"));
    // At 70 pixels the long title can no longer fit; the column is scrolled to again because the
    // resize can move it.
    overview->table()->horizontalHeader()->resizeSection(longName, 70);
    overview->table()->scrollTo(overview->model()->index(0, longName));
    save(QStringLiteral("names-overview-narrowed-pattern"));

    window->worker().window().setNavigation(ContentViewSelection::shot(shot));
    ASSERT_TRUE(waitUntil([&] {
        // findChild searches all descendants, as the table sits inside the shot view.
        auto* table = window->contentView()->detail()->view()->findChild<Tessery::RecordTableView*>();
        return table != nullptr && table->model()->rowCount() == 5;
    }));
    save(QStringLiteral("names-shot-files"));

    auto* file = window->menuBar()->findChild<QMenu*>(QStringLiteral("file_menu"));
    auto* recent = window->menuBar()->findChild<QMenu*>(QStringLiteral("file_open_recent"));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(recent, nullptr);
    // Opens File from the bar, then marks Open Recent active and pops it up at the top-right
    // corner of its item, in global coordinates, the way hovering would.
    window->menuBar()->setActiveAction(file->menuAction());
    ASSERT_TRUE(waitUntil([&] { return file->isVisible(); }));
    file->setActiveAction(recent->menuAction());
    recent->popup(file->mapToGlobal(file->actionGeometry(recent->menuAction()).topRight()));
    ASSERT_TRUE(waitUntil([&] { return recent->isVisible(); }));
    save(QStringLiteral("names-open-recent"));
    // Closed in the reverse order of opening.
    recent->close();
    file->close();
}

} // namespace
