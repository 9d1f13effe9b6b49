/*
 * Tests the document window's file tables against a small shoot that SetUp writes into the session
 * database. Each test first steers the window to a selection through `show`, which waits until the
 * detail view's model lists the expected number of rows. The tests then check copying file names,
 * the output status cells and their colours, the overview's per-pattern counts and locale
 * percentages, the settings sheet's edge contrast, and the width of a long pattern name's column.
 * Every test reads the same fixture rows and the `m_window` and `m_hero` members that SetUp fills.
 */
#include "app/data/AppDefaults.h"
#include "app/data/formatting/InterfaceColor.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/cells/LabelColor.h"
#include "app/views/cells/StatusSymbol.h"
#include "app/views/cells/TableRoles.h"
#include "app/views/status/OutputCountView.h"
#include "app/views/status/OutputStatusView.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotFilesView.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "app/views/tables/UnassignedFilesModel.h"
#include "app/views/tables/UnassignedFilesView.h"
#include "foundation/color/Contrast.h"
#include "platform/sql/Database.h"
#include "session_core/database/MatchingPattern.h"
#include "ui_kit/ui_extensions/Appearance.h"
#include "ui_kit/ui_extensions/HeaderSection.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenuBar>
#include <QTest>
#include <QToolTip>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using Tessery::ContentViewSelection;
using Tessery::LabelColor;
using Tessery::StatusSymbol;
using Kind = ContentViewSelection::Kind;
namespace TableRole = Tessery::TableRole;

// A window over a small shoot with one output pattern, "JPEG":
//   Hero     Hero_0001 (rated, tagged; JPEG on disk), Hero_0002 (JPEG missing),
//            Hero_0003 (no JPEG row)
//   Full     Full_0001, Full_0002 (both JPEGs on disk)
//   Empty    no files
//   Dropped  dropped; Dropped_0001 (JPEG on disk)
//   Cut      dropped; Cut_0001 (JPEG missing)
//   Eight    eight files, one rated, no JPEG rows
//   no shot  u/IMG_0001, u/IMG_0002
class FileTablesWindowTest : public ShellTest {
protected:
    // Writes the guided-import default before `newWindow` is called, so the window is created with
    // that setting already off; the 1500×900 size leaves room for the grabs and header checks
    // below.
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
        m_window = &newWindow();
        m_window->resize(1500, 900);
        // All rows go in through one write on the worker's database queue, so every test waits
        // with `waitUntil` for the views to catch up rather than reading them at once.
        worker().dbQueue().write([&](Platform::Sql::Database& db) {
            // `jpeg.id` is dereferenced for every output row below, so the pattern must be created
            // with an id before any file is added.
            const auto jpeg = Keelstone::MatchingPattern::create(
                QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true, false, db);
            // Inserts a shotlist row and returns its row id, which `file` stores as `shotlistId`.
            const auto shot = [&](const QString& name, int status) {
                db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, ?)"),
                           {name, status});
                return db.lastInsertedRowID();
            };
            // `jpegExists` has three states: `nullopt` writes no outputFile row at all, while true
            // or false writes one with that `fileExists` value. A positive rating also sets
            // `colorTag` to 1, so a rated file is tagged as well.
            const auto file = [&](const QString& path, std::optional<std::int64_t> shotID, int rating,
                                  std::optional<bool> jpegExists) {
                db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, "
                                          "shotlistId) VALUES (?, 100, ?, ?, ?)"),
                           {path, static_cast<std::int64_t>(rating),
                            static_cast<std::int64_t>(rating > 0 ? 1 : 0), shotID});
                const std::int64_t id = db.lastInsertedRowID();
                if (jpegExists) {
                    // Derives the output path from the capture path: "Hero/Hero_0001.IIQ" keeps
                    // its last '/' section, "Hero_0001.IIQ", then the part before the first '.',
                    // giving "jpeg/Hero_0001.jpg".
                    db.execute(QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, "
                                              "matchingPatternId) VALUES (?, ?, ?, ?)"),
                               {QStringLiteral("jpeg/") +
                                    path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0) +
                                    QStringLiteral(".jpg"),
                                *jpegExists, id, *jpeg.id});
                }
            };
            m_hero = shot(QStringLiteral("Hero"), 1);
            file(QStringLiteral("Hero/Hero_0001.IIQ"), m_hero, 5, true);
            file(QStringLiteral("Hero/Hero_0002.IIQ"), m_hero, 0, false);
            file(QStringLiteral("Hero/Hero_0003.IIQ"), m_hero, 0, std::nullopt);
            const std::int64_t full = shot(QStringLiteral("Full"), 1);
            file(QStringLiteral("Full/Full_0001.IIQ"), full, 0, true);
            file(QStringLiteral("Full/Full_0002.IIQ"), full, 0, true);
            shot(QStringLiteral("Empty"), 0);
            // `shot` runs inline here and its returned id goes straight to `file`, because no test
            // needs these ids again.
            file(QStringLiteral("Dropped/Dropped_0001.IIQ"), shot(QStringLiteral("Dropped"), 1025), 0, true);
            file(QStringLiteral("Cut/Cut_0001.IIQ"), shot(QStringLiteral("Cut"), 1025), 0, false);
            const std::int64_t eight = shot(QStringLiteral("Eight"), 1);
            // Numbers are zero-padded to four digits (Eight_0001 … Eight_0008), and only number 1
            // gets rating 4, so one in eight files is rated and tagged.
            for (int number = 1; number <= 8; ++number) {
                file(QStringLiteral("Eight/Eight_%1.IIQ").arg(number, 4, 10, QLatin1Char('0')), eight,
                     number == 1 ? 4 : 0, std::nullopt);
            }
            // A `nullopt` shot id binds NULL to `shotlistId`, which makes these two files the
            // unassigned ones.
            file(QStringLiteral("u/IMG_0001.IIQ"), std::nullopt, 0, std::nullopt);
            file(QStringLiteral("u/IMG_0002.IIQ"), std::nullopt, 0, std::nullopt);
        });
    }

    Tessery::SessionWorker& worker() { return m_window->worker(); }

    // The detail view the window shows for `selection`, once it lists `rows` rows.
    template <typename View>
    View& show(const ContentViewSelection& selection, int rows) {
        // Navigates through the worker's window state, then casts the detail column's current
        // view. It throws instead of using ASSERT_* because GoogleTest's fatal assertions only
        // work in functions that return void.
        worker().window().setNavigation(selection);
        auto* view = qobject_cast<View*>(m_window->contentView()->detail()->view());
        if (view == nullptr) {
            throw std::runtime_error("the window shows another view");
        }
        // EXPECT rather than ASSERT, so a timeout is recorded but the view is still returned for
        // the caller's checks.
        EXPECT_TRUE(waitUntil([&] { return view->model()->rowCount() == rows; }));
        return *view;
    }

    // Set in SetUp before any test body runs; the window is owned by the fixture's `newWindow`.
    Tessery::DocumentWindow* m_window = nullptr;
    // Id of the "Hero" shot, the only shot the tests navigate to directly.
    std::int64_t m_hero = 0;
};

// Reads a cell as a string in the given role, using the display role by default.
QString cellText(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.index(row, column).data(role).toString();
}

// Edit › Copy and Ctrl+C, pressed on the window so that its shortcut map runs, copy the
// names of the selected files of the focused table in table order.
TEST_F(FileTablesWindowTest, editCopyAndCtrlCCopyTheSelectedFileNames) {
    m_window->show();
    // Makes the window active so that `keyClick` on it reaches its shortcut map.
    QApplication::setActiveWindow(m_window);
    auto* copy = m_window->menuBar()->findChild<QAction*>(QStringLiteral("edit_copy"));
    ASSERT_NE(copy, nullptr);
    const auto check = [&](Tessery::RecordTableView& table, const std::vector<int>& rows,
                           const QString& expected) {
        table.setFocus();
        // Copy acts on the focused table, so the focus change must land before the selection is
        // made and copy is triggered.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &table; }));
        table.clearSelection();
        for (const int row : rows) {
            // Rows are selected in the order given, e.g. {2, 0}, while the expected text follows
            // table order: "Hero_0001.IIQ" comes before "Hero_0003.IIQ".
            table.selectionModel()->select(table.model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Clearing before each copy stops text left by the earlier copy from passing the check.
        QGuiApplication::clipboard()->clear();
        copy->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
        QGuiApplication::clipboard()->clear();
        // Sent to the window rather than the table, so Ctrl+C has to go through the window's
        // shortcut.
        QTest::keyClick(m_window, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    };
    {
        SCOPED_TRACE("shot files");
        auto& files = show<Tessery::ShotFilesView>(ContentViewSelection::shot(m_hero), 3);
        check(*files.table(), {2, 0}, QStringLiteral("Hero_0001.IIQ\nHero_0003.IIQ"));
    }
    {
        SCOPED_TRACE("unassigned files");
        auto& unassigned =
            show<Tessery::UnassignedFilesView>(ContentViewSelection::section(Kind::unassigned), 2);
        check(*unassigned.table(), {1}, QStringLiteral("IMG_0002.IIQ"));
    }
}

// Each output cell shows whether its file's output is on disk, says so in its help, and
// shows the output's path while "Show Output File Paths" is on.
TEST_F(FileTablesWindowTest, outputCellsShowTheStateAndPathOfEachOutput) {
    m_window->show();
    auto& files = show<Tessery::ShotFilesView>(ContentViewSelection::shot(m_hero), 3);
    const auto& model = *files.model();
    // The single JPEG pattern column comes right after the fixed columns, so its index equals
    // `fixedColumnCount`.
    const int column = Tessery::ShotFilesModel::fixedColumnCount;
    ASSERT_EQ(model.columnCount(), column + 1);
    EXPECT_NE(qobject_cast<Tessery::OutputStatusView*>(files.table()->itemDelegateForColumn(column)),
              nullptr);
    // The output states arrive after the rows, so this waits until the last row's help text is
    // filled in.
    ASSERT_TRUE(waitUntil([&] { return !cellText(model, 2, column, Qt::ToolTipRole).isEmpty(); }));
    struct Case {
        const char* help;
        StatusSymbol symbol;
        LabelColor color;
        const char* path;
    };
    const Case cases[] = {
        {"jpeg/Hero_0001.jpg exists on disk.", StatusSymbol::checkmarkCircle, LabelColor::green,
         "jpeg/Hero_0001.jpg"},
        {"jpeg/Hero_0002.jpg does not exist on disk.", StatusSymbol::circle, LabelColor::red,
         "jpeg/Hero_0002.jpg"},
        {"Hero_0003 can not be matched.", StatusSymbol::circleSlash, LabelColor::inherited, ""},
    };
    // Runs off, on, then off again, so the path must appear when the setting turns on and
    // disappear when it turns back off.
    for (const bool showPaths : {false, true, false}) {
        defaults->setValue(Tessery::DefaultsKey::showOutputPaths, showPaths);
        for (int row = 0; row < 3; ++row) {
            const Case& expected = cases[row];
            SCOPED_TRACE(testing::Message() << expected.help << (showPaths ? " with paths" : ""));
            EXPECT_EQ(cellText(model, row, column, Qt::ToolTipRole), QString::fromLatin1(expected.help));
            EXPECT_EQ(cellText(model, row, column, Qt::AccessibleTextRole),
                      QString::fromLatin1(expected.help));
            EXPECT_EQ(model.index(row, column).data(TableRole::statusSymbol).toInt(),
                      static_cast<int>(expected.symbol));
            EXPECT_EQ(model.index(row, column).data(TableRole::labelColor).toInt(),
                      static_cast<int>(expected.color));
            // With paths off, the display text is empty for every row; with them on, Hero_0003
            // still shows "" because it has no output row.
            EXPECT_EQ(cellText(model, row, column),
                      showPaths ? QString::fromLatin1(expected.path) : QString());
        }
    }

    // The cells draw their symbols in those colours.
    Tessery::RecordTableView& table = *files.table();
    // Scrolls the output column into view so the viewport grab holds its cells.
    table.scrollTo(model.index(0, column));
    const QImage drawn = table.viewport()->grab().toImage();
    // Returns the smallest RGB Manhattan distance between `color` and any pixel in the cell; it
    // starts at 3 × 255, the largest possible distance.
    const auto nearest = [&](int row, const QColor& color) {
        const QRect cell = table.visualRect(model.index(row, column)).intersected(drawn.rect());
        int best = 3 * 255;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor pixel(drawn.pixel(x, y));
                best = std::min(best, std::abs(pixel.red() - color.red()) +
                                          std::abs(pixel.green() - color.green()) +
                                          std::abs(pixel.blue() - color.blue()));
            }
        }
        return best;
    };
    // A distance under 40 means the colour is drawn in the cell; over 100 means it is absent. Row
    // 0 must be green and not red, row 1 red, and row 2 not green.
    EXPECT_LT(nearest(0, Tessery::InterfaceColor::green()), 40);
    EXPECT_GT(nearest(0, Tessery::InterfaceColor::red()), 100);
    EXPECT_LT(nearest(1, Tessery::InterfaceColor::red()), 40);
    EXPECT_GT(nearest(2, Tessery::InterfaceColor::green()), 100);

    // The output row goes: the cell can no longer be matched.
    worker().dbQueue().write([](Platform::Sql::Database& db) {
        // Removing the output row must turn the cell into the no-match case, the same state
        // Hero_0003 shows.
        db.execute(QStringLiteral("DELETE FROM outputFile WHERE path = 'jpeg/Hero_0001.jpg'"));
    });
    ASSERT_TRUE(waitUntil([&] {
        return cellText(model, 0, column, Qt::ToolTipRole) == QStringLiteral("Hero_0001 can not be matched.");
    }));
    EXPECT_EQ(model.index(0, column).data(TableRole::statusSymbol).toInt(),
              static_cast<int>(StatusSymbol::circleSlash));
}

// The overview's count per pattern: empty for a shot without files, else coloured by
// whether every file has its output (dropped shots orange or gray).
TEST_F(FileTablesWindowTest, overviewOutputCountsAreColouredAndEmptyWithoutFiles) {
    // Six rows, one per shot; the two unassigned files have no shot and add no row.
    auto& overview = show<Tessery::ShotlistOverviewView>(ContentViewSelection::section(Kind::overview), 6);
    const auto& model = *overview.model();
    const int column = Tessery::ShotlistOverviewModel::fixedColumnCount;
    ASSERT_EQ(model.columnCount(), column + 1);
    EXPECT_NE(qobject_cast<Tessery::OutputCountView*>(overview.table()->itemDelegateForColumn(column)),
              nullptr);
    struct Case {
        const char* shot;
        const char* count;
        std::optional<LabelColor> color;
    };
    // Counts are files whose JPEG is on disk: Hero has 1 of 3 (red), Full 2 of 2 (primary), and
    // Eight 0 of 8 with no output rows (red). Empty has no files, so its text is empty and it has
    // no colour.
    const Case cases[] = {
        {"Hero", "1", LabelColor::red}, {"Full", "2", LabelColor::primary},
        {"Empty", "", std::nullopt},    {"Dropped", "1", LabelColor::orange},
        {"Cut", "0", LabelColor::gray}, {"Eight", "0", LabelColor::red},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.shot);
        int row = -1;
        // Rows are found by shot name, so the test does not depend on the overview's sort order.
        for (int candidate = 0; candidate < model.rowCount(); ++candidate) {
            if (cellText(model, candidate, Tessery::ShotlistOverviewModel::shotName) ==
                QLatin1String(expected.shot)) {
                row = candidate;
            }
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(cellText(model, row, column), QString::fromLatin1(expected.count));
        const QVariant color = model.index(row, column).data(TableRole::labelColor);
        // An invalid QVariant, meaning no colour role, maps to `nullopt` to match the Empty case.
        EXPECT_EQ(color.isValid() ? std::optional(static_cast<LabelColor>(color.toInt())) : std::nullopt,
                  expected.color);
    }
}

// The percentage cells write the share in the locale's percent format.
TEST_F(FileTablesWindowTest, overviewPercentagesFollowTheLocale) {
    auto& overview = show<Tessery::ShotlistOverviewView>(ContentViewSelection::section(Kind::overview), 6);
    const auto& model = *overview.model();
    int eight = -1;
    int empty = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString name = cellText(model, row, Tessery::ShotlistOverviewModel::shotName);
        // Each name keeps its last matching row, or -1 if none matched.
        eight = name == QLatin1String("Eight") ? row : eight;
        empty = name == QLatin1String("Empty") ? row : empty;
    }
    ASSERT_GE(eight, 0);
    ASSERT_GE(empty, 0);
    struct Case {
        const char* locale;
        const char* share;
        const char* none;
    };
    // Eight has 1 of 8 files rated and tagged, giving 12.5%. Empty has no files but still shows
    // 0.0% instead of a blank.
    const Case cases[] = {
        {"en_US", "12.5%", "0.0%"},
        {"de_DE", "12,5\u00a0%", "0,0\u00a0%"},
        {"tr_TR", "%12,5", "%0,0"},
    };
    // The default locale is saved here and restored below, so later tests format numbers in the
    // usual way.
    const QLocale saved;
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.locale);
        // The cells are read again after the default changes, so the model must format at read
        // time rather than cache the text.
        QLocale::setDefault(QLocale(QString::fromLatin1(expected.locale)));
        EXPECT_EQ(cellText(model, eight, Tessery::ShotlistOverviewModel::ratedPercent),
                  QString::fromUtf8(expected.share));
        EXPECT_EQ(cellText(model, eight, Tessery::ShotlistOverviewModel::taggedPercent),
                  QString::fromUtf8(expected.share));
        EXPECT_EQ(cellText(model, empty, Tessery::ShotlistOverviewModel::ratedPercent),
                  QString::fromUtf8(expected.none));
    }
    QLocale::setDefault(saved);
}

// A sheet shows an edge against the table behind it, in the dark appearance.
TEST_F(FileTablesWindowTest, theSettingsSheetHasAVisibleEdge) {
    // Palette changes and grabs have to run on the GUI thread.
    Platform::assertMainThread();
    const QPalette saved = QApplication::palette();
    // The dark palette is set before the window is shown, so the sheet is drawn in the dark
    // appearance.
    QApplication::setPalette(TessUI::darkPalette());
    m_window->show();
    // Raising the settings request opens the sheet, which is then looked up by its object name.
    worker().window().setRaised(Tessery::WindowRequest::showSettings, true);
    QDialog* sheet = m_window->sheets()->sheet(QStringLiteral("settings_sheet"));
    ASSERT_NE(sheet, nullptr);
    const QImage image = sheet->grab().toImage();
    const QColor table = TessUI::darkPalette().color(QPalette::Base);
    const QColor window = TessUI::darkPalette().color(QPalette::Window);
    // Samples the middle of each edge: left, top, right and bottom, one pixel in from the border
    // on the far sides.
    for (const QPoint point :
         {QPoint(0, image.height() / 2), QPoint(image.width() / 2, 0),
          QPoint(image.width() - 1, image.height() / 2), QPoint(image.width() / 2, image.height() - 1)}) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        const QColor edge(image.pixel(point));
        // The edge needs a contrast ratio of at least 3.0 against the table's base colour and 2.5
        // against the window colour.
        EXPECT_GE(TessColor::contrastRatio(edge, table), 3.0);
        EXPECT_GE(TessColor::contrastRatio(edge, window), 2.5);
    }
    // Lowers the request and restores the palette so that neither the sheet nor the dark
    // appearance carries into later tests.
    worker().window().setRaised(Tessery::WindowRequest::showSettings, false);
    QApplication::setPalette(saved);
}

} // namespace

namespace {

// A pattern's long name does not make its column as wide: the column starts narrower than
// the title, which shows elided with the whole name in its tool tip, and the user may
// narrow it further, down to the column's own minimum, as any column.
TEST_F(FileTablesWindowTest, aLongPatternNamesColumnStartsAndGoesNarrowerThanItsTitle) {
    // A 150-character name, ten characters repeated fifteen times.
    const QString name = QStringLiteral("Web Large ").repeated(15);
    worker().dbQueue().write([&](Platform::Sql::Database& db) {
        Keelstone::MatchingPattern::create(name, QStringLiteral("{Filename}_web.jpg"), true, false, db);
    });
    auto& overview = show<Tessery::ShotlistOverviewView>(ContentViewSelection::section(Kind::overview), 6);
    const auto& model = *overview.model();
    // The overview only has the new pattern's column once its column count reaches the fixed
    // columns plus two patterns.
    ASSERT_TRUE(waitUntil(
        [&] { return model.columnCount() == Tessery::ShotlistOverviewModel::fixedColumnCount + 2; }));
    int column = -1;
    for (int section = 0; section < model.columnCount(); ++section) {
        if (model.headerData(section, Qt::Horizontal).toString() == name) {
            column = section;
        }
    }
    ASSERT_GE(column, 0);
    QHeaderView* header = overview.table()->horizontalHeader();
    // The width the title would need in full; the section must start at less than half of it.
    const int titled = TessUI::headerSectionWidth(*header, column);
    EXPECT_LT(header->sectionSize(column), titled / 2);

    // As a drag of the section's edge does.
    header->resizeSection(column, 60);
    EXPECT_EQ(header->sectionSize(column), 60);
    // A 10-pixel request is clamped to 40, the column's minimum, while 60 is kept as given.
    header->resizeSection(column, 10);
    EXPECT_EQ(header->sectionSize(column), 40);

    // A point 20 pixels into the narrowed section, where the title is elided.
    const QPoint middle(header->sectionViewportPosition(column) + 20, header->height() / 2);
    // The help event is sent to the header's viewport, which is where a hover tool tip would
    // arrive.
    QHelpEvent help(QEvent::ToolTip, middle, header->viewport()->mapToGlobal(middle));
    QApplication::sendEvent(header->viewport(), &help);
    EXPECT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), name);
}

} // namespace
