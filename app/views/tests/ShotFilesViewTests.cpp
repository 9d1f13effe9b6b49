#include "app/views/cells/StatusSymbol.h"
#include "app/views/cells/TableRoles.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotFilesModel.h"
#include "app/views/tables/ShotFilesView.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "app/views/tables/TableFooter.h"
#include "app/views/tables/UnassignedFilesView.h"
#include "app/views/tests/TableFixtures.h"
#include "app/views/tests/ViewTesting.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/ModelTesting.h"
#include "ui_kit/ui_extensions/HeaderSection.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Tessery::ShotFilesModel;
// Each test's table model is under Qt's model tester.
using ShotFilesView = Testing::WithCheckedModels<Tessery::ShotFilesView>;
using Configuration = Tessery::ShotFilesView::Configuration;
using ViewTesting::columnTexts;
using ViewTesting::eventually;
using ViewTesting::TableDocument;

QStringList headerTitles(const QAbstractItemModel& model) {
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column) {
        titles << model.headerData(column, Qt::Horizontal).toString();
    }
    return titles;
}

QStringList fileNames(const ShotFilesView& view) {
    return columnTexts(*view.model(), ShotFilesModel::filename);
}

void selectRows(Tessery::RecordTableView& table, const std::vector<int>& rows) {
    table.clearSelection();
    for (const int row : rows) {
        table.selectionModel()->select(table.model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Whether a key press reached the table's own handling and was taken.
bool pressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

TEST(ShotFilesView, ColumnsCellsAndTheirDefaultVisibility) {
    TableDocument document;
    ShotFilesView view(document.context(), Configuration{document.shotID(QStringLiteral("Hero")), false});
    ASSERT_TRUE(
        eventually([&] { return view.model()->rowCount() == 3 && view.model()->columnCount() == 11; }));
    EXPECT_EQ(headerTitles(*view.model()),
              (QStringList{"Filename", "Color Tag", "Rating", "Date", "Aperture", "Shutter Speed", "ISO",
                           "File Size", "Metadata Source", "JPEG", "Web \"JPEG\""}));
    const QHeaderView* header = view.table()->horizontalHeader();
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        const bool hidden = column == ShotFilesModel::fileSize || column == ShotFilesModel::metadataSource;
        EXPECT_EQ(header->isSectionHidden(column), hidden) << column;
    }
    // Fixed at 60, or at what its title and a sort indicator need where that is wider.
    EXPECT_EQ(header->sectionSize(ShotFilesModel::colorTag),
              std::max(60, TessUI::headerSectionWidth(*header, ShotFilesModel::colorTag)));
    EXPECT_EQ(header->sectionResizeMode(ShotFilesModel::rating), QHeaderView::Fixed);
    // The shot's name comes with its own delivery, apart from the rows.
    EXPECT_TRUE(eventually([&] { return view.subtitle() == QStringLiteral("Hero"); }));

    // The file with metadata and the one without: empty exposure cells, "unknown" help.
    const int full = *view.model()->rowOfKey(document.fileID(QStringLiteral("Hero/Hero_0001.IIQ")));
    const int bare = *view.model()->rowOfKey(document.fileID(QStringLiteral("Hero/Hero_0002.IIQ")));
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return view.model()->index(row, column).data(role).toString();
    };
    EXPECT_EQ(cell(full, ShotFilesModel::aperture), QStringLiteral("f/2.8"));
    EXPECT_EQ(cell(full, ShotFilesModel::shutterSpeed), QStringLiteral("1/250s"));
    EXPECT_EQ(cell(full, ShotFilesModel::iso), QStringLiteral("100"));
    EXPECT_EQ(cell(full, ShotFilesModel::metadataSource), QStringLiteral("XMP"));
    EXPECT_FALSE(cell(full, ShotFilesModel::date).isEmpty());
    EXPECT_EQ(cell(full, ShotFilesModel::rating, Qt::ToolTipRole), QStringLiteral("Metadata read from XMP."));
    for (const int column : {ShotFilesModel::date, ShotFilesModel::aperture, ShotFilesModel::shutterSpeed,
                             ShotFilesModel::iso, ShotFilesModel::metadataSource}) {
        EXPECT_TRUE(cell(bare, column).isEmpty()) << column;
    }
    EXPECT_EQ(cell(bare, ShotFilesModel::colorTag, Qt::ToolTipRole),
              QStringLiteral("Metadata read from unknown."));
    // The output symbols say what they show, in their help and read out.
    view.resize(1200, 400);
    view.show();
    ASSERT_TRUE(eventually([&] { return !cell(bare, 9, Qt::ToolTipRole).isEmpty(); }));
    EXPECT_EQ(view.model()->index(bare, 9).data(Tessery::TableRole::statusSymbol).toInt(),
              static_cast<int>(Tessery::StatusSymbol::circle));
    EXPECT_EQ(view.model()->index(full, 9).data(Tessery::TableRole::statusSymbol).toInt(),
              static_cast<int>(Tessery::StatusSymbol::checkmarkCircle));
    EXPECT_EQ(cell(bare, 9, Qt::ToolTipRole), QStringLiteral("Hero_0002.IIQ.jpg does not exist on disk."));
    EXPECT_EQ(cell(bare, 9, Qt::AccessibleTextRole),
              QStringLiteral("Hero_0002.IIQ.jpg does not exist on disk."));
    EXPECT_EQ(cell(full, 10, Qt::AccessibleTextRole),
              QStringLiteral("web/Hero_0001.IIQ.jpg exists on disk."));

    // Patterns come and go without reopening the view.
    document.run(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput"));
    ASSERT_TRUE(eventually([&] { return view.model()->columnCount() == 9; }));
    document.run(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                                "VALUES ('TIFF', '{Filename}.tif', 1, 0)"));
    ASSERT_TRUE(eventually([&] { return view.model()->columnCount() == 10; }));
    EXPECT_EQ(headerTitles(*view.model()).last(), QStringLiteral("TIFF"));
}

// Every cell that shows a figure lines its digits up with the rows above and below.
TEST(ShotFilesView, NumberCellsHaveDigitsOfEqualWidth) {
    TableDocument document;
    ShotFilesView view(document.context(), Configuration{document.shotID(QStringLiteral("Hero")), false});
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 3; }));
    const int full = *view.model()->rowOfKey(document.fileID(QStringLiteral("Hero/Hero_0001.IIQ")));
    for (const int column : {ShotFilesModel::date, ShotFilesModel::aperture, ShotFilesModel::shutterSpeed,
                             ShotFilesModel::iso, ShotFilesModel::fileSize}) {
        SCOPED_TRACE(column);
        const QVariant font = view.model()->index(full, column).data(Qt::FontRole);
        ASSERT_TRUE(font.canConvert<QFont>());
        const QFontMetricsF metrics(font.value<QFont>());
        for (const QChar digit : QStringLiteral("123456789")) {
            EXPECT_EQ(metrics.horizontalAdvance(digit), metrics.horizontalAdvance(QLatin1Char('0')))
                << font.value<QFont>().family().toStdString();
        }
    }
}

// Every column sorts in the database, first ascending (a pattern column descending),
// a second click the other way.
TEST(ShotFilesView, EachHeaderSortsByItsColumnBothWays) {
    TableDocument document;
    ShotFilesView view(document.context(), Configuration{std::nullopt, false});
    ASSERT_TRUE(
        eventually([&] { return view.model()->rowCount() == 4 && view.model()->columnCount() == 11; }));
    // "All Files" reads its first screenful first, then follows the whole list.
    ASSERT_TRUE(eventually([&] { return !view.filesQuery().limit.has_value(); }));
    using Key = std::function<double(const Keelstone::CaptureFileStatus&)>;
    const auto optional = [](const auto& value) { return value ? static_cast<double>(*value) : -1.0; };
    const auto missing = [](const QString& pattern) {
        return Key([pattern](const Keelstone::CaptureFileStatus& row) {
            const auto found = row.outputStatus.find(pattern);
            return found != row.outputStatus.end() && !found.value() ? 1.0 : 0.0;
        });
    };
    const std::vector<std::pair<int, Key>> columns{
        {ShotFilesModel::colorTag, [](const auto& row) { return double(row.captureFile.colorTag); }},
        {ShotFilesModel::rating, [](const auto& row) { return double(row.captureFile.starRating); }},
        {ShotFilesModel::date,
         [](const auto& row) {
             return row.captureFile.exposureDate ? double(row.captureFile.exposureDate->toSecsSinceEpoch())
                                                 : -1.0;
         }},
        {ShotFilesModel::aperture,
         [&](const auto& row) { return optional(row.captureFile.exposureAperture); }},
        {ShotFilesModel::shutterSpeed,
         [&](const auto& row) { return optional(row.captureFile.exposureShutterSpeed); }},
        {ShotFilesModel::iso, [&](const auto& row) { return optional(row.captureFile.exposureISO); }},
        {ShotFilesModel::fileSize, [](const auto& row) { return double(row.captureFile.fileSize); }},
        {ShotFilesModel::metadataSource,
         [](const auto& row) {
             // Stored as text: "cos" < "eip" < "xmp".
             const auto& source = row.captureFile.metadataSource;
             return source ? double(Keelstone::text(*source).at(0).unicode()) : -1.0;
         }},
        {9, missing(QStringLiteral("JPEG"))},
        {10, missing(QStringLiteral("Web \"JPEG\""))},
    };
    const auto values = [&](const Key& key) {
        std::vector<double> result;
        for (const auto& row : view.model()->rows()) {
            result.push_back(key(row));
        }
        return result;
    };
    for (const auto& entry : columns) {
        const int column = entry.first;
        const Key& key = entry.second;
        SCOPED_TRACE(column);
        const auto before = view.filesQuery();
        view.sortByColumn(column);
        const bool descending = column >= ShotFilesModel::fixedColumnCount;
        ASSERT_TRUE(eventually([&] {
            const auto current = values(key);
            return descending ? std::is_sorted(current.rbegin(), current.rend())
                              : std::is_sorted(current.begin(), current.end());
        }));
        EXPECT_EQ(view.table()->horizontalHeader()->sortIndicatorSection(), column);
        view.sortByColumn(column);
        ASSERT_TRUE(eventually([&] {
            const auto current = values(key);
            return descending ? std::is_sorted(current.begin(), current.end())
                              : std::is_sorted(current.rbegin(), current.rend());
        }));
        EXPECT_NE(view.filesQuery().sortOrder, before.sortOrder);
    }
    // The file name sorts by path with the localized comparison.
    view.sortByColumn(ShotFilesModel::filename);
    ASSERT_TRUE(eventually([&] {
        return fileNames(view) ==
               QStringList{"Detail_0001.IIQ", "Hero_0001.IIQ", "Hero_0002.IIQ", "Hero_0003.IIQ"};
    }));
}

// Large counts in the footer take the locale's grouping, as the inspector's do.
TEST(ShotFilesView, FooterCountsAreGroupedByTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString phrase = QStringLiteral("%lld images");
    EXPECT_EQ(Tessery::TableFooter::footerText(phrase, 0, 100003), QStringLiteral("100,003 images"));
    EXPECT_EQ(Tessery::TableFooter::footerText(phrase, 1200, 100003),
              QStringLiteral("1,200 of 100,003 selected"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Tessery::TableFooter::footerText(QStringLiteral("%lld shots"), 0, 1000),
              QStringLiteral("1.000 shots"));
    QLocale::setDefault(before);
}

TEST(ShotFilesView, FooterCopyEscapeAndTheMissingOutputFilter) {
    TableDocument document;
    ShotFilesView view(document.context(), Configuration{document.shotID(QStringLiteral("Hero")), false});
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 3; }));
    EXPECT_EQ(view.footerText(), QStringLiteral("3 images"));
    selectRows(*view.table(), {2, 0});
    EXPECT_EQ(view.footerText(), QStringLiteral("2 of 3 selected"));
    // Edit › Copy reaches the table by name (the window's menu and Ctrl+C are tested
    // on the window).
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(QMetaObject::invokeMethod(view.table(), "copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hero_0001.IIQ\nHero_0003.IIQ"));

    EXPECT_TRUE(pressKey(*view.table(), Qt::Key_Escape));
    EXPECT_TRUE(view.table()->selectedIDs().empty());
    EXPECT_FALSE(pressKey(*view.table(), Qt::Key_Escape));

    // Only Hero_0002 (JPEG missing) and Hero_0003 (web missing) miss an output.
    ASSERT_NE(view.findChild<QWidget*>(QStringLiteral("search")), nullptr);
    view.findChild<QCheckBox*>(QStringLiteral("missingOutputToggle"))->setChecked(true);
    ASSERT_TRUE(eventually([&] { return fileNames(view) == QStringList{"Hero_0002.IIQ", "Hero_0003.IIQ"}; }));
    EXPECT_EQ(view.footerText(), QStringLiteral("2 images"));
    view.findChild<QCheckBox*>(QStringLiteral("missingOutputToggle"))->setChecked(false);
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 3; }));

    document.run(QStringLiteral("DELETE FROM captureFile WHERE path != 'Hero/Hero_0003.IIQ'"));
    ASSERT_TRUE(eventually([&] { return view.footerText() == QStringLiteral("1 image"); }));
    document.run(QStringLiteral("DELETE FROM captureFile"));
    ASSERT_TRUE(eventually([&] { return view.footerText() == QStringLiteral("0 images"); }));

    // The "Missing Output" configuration filters by itself and has no toggle.
    ShotFilesView missing(document.context(),
                          ShotFilesView::configuration(Tessery::ContentViewSelection::section(
                              Tessery::ContentViewSelection::Kind::missingOutput)));
    EXPECT_EQ(missing.findChild<QWidget*>(QStringLiteral("search")), nullptr);
    EXPECT_TRUE(missing.filesQuery().missingOutputOnly);
}

// Capture One never runs on Linux: "Select in Capture One" changes nothing in the
// window. What it writes at info level and above (what TESSERY_LOG=info shows, and the
// README quotes): the settings read for the capture folder, and what it would have
// selected, the count shown as every number is.
TEST(ShotFilesView, SelectInCaptureOneLogsTwoLines) {
    TableDocument document;
    ShotFilesView view(document.context(), Configuration{document.shotID(QStringLiteral("Hero")), false});
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 3; }));
    // What the document's own start-up tasks log is not the menu's, nor what the
    // settings observation re-reads after the fixture's folder writes.
    ViewTesting::finishTasks();
    ViewTesting::settle(document.worker().dbQueue());
    Platform::LogCapture log;
    std::unique_ptr<QMenu> menu(
        view.makeContextMenu({document.fileID(QStringLiteral("Hero/Hero_0001.IIQ")),
                              document.fileID(QStringLiteral("Hero/Hero_0002.IIQ"))}));
    menu->findChild<QAction*>(QStringLiteral("selectInCaptureOne"))->trigger();
    const auto lines = [&] {
        QStringList shown;
        for (const Platform::LogEntry& entry : log.entries()) {
            if (entry.level >= Platform::LogLevel::Info) {
                shown << QStringLiteral("<%1> [%2:%3] %4")
                             .arg(Platform::logLevelName(entry.level), entry.subsystem, entry.category,
                                  entry.message);
            }
        }
        return shown;
    };
    ASSERT_TRUE(eventually([&] { return lines().size() >= 2; }));
    // Anything the task writes after them has come once it has ended.
    ViewTesting::finishTasks();
    EXPECT_EQ(
        lines(),
        (QStringList{QStringLiteral("<Info> [Keelstone:DocumentSettings] Resolving bookmarks for session "
                                    "folders relative to <private>"),
                     QStringLiteral("<Info> [Tessery:SessionWorker] Opening 2 files(s) in Capture One")}))
        << lines().join(u'\n').toStdString();
}

TEST(ShotFilesView, ContextMenuEntriesFollowTheRowsAndTheCaptureFolder) {
    TableDocument document;
    ShotFilesView view(document.context(), Configuration{std::nullopt, false});
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 4; }));
    const auto enabled = [&](const std::set<std::int64_t>& ids) {
        std::unique_ptr<QMenu> menu(view.makeContextMenu(ids));
        QStringList entries;
        for (QAction* action : menu->actions()) {
            entries << action->text() + (action->isEnabled() ? "" : " (off)");
        }
        return entries;
    };
    const std::int64_t id = document.fileID(QStringLiteral("Hero/Hero_0001.IIQ"));
    EXPECT_EQ(enabled({id}), (QStringList{"Show in Finder", "Select in Capture One", "Read Metadata"}));
    EXPECT_EQ(enabled({}),
              (QStringList{"Show in Finder (off)", "Select in Capture One (off)", "Read Metadata (off)"}));
    document.run(QStringLiteral("UPDATE documentSettings SET captureFolderBookmark = NULL"));
    ShotFilesView noFolder(document.context(), Configuration{std::nullopt, false});
    ASSERT_TRUE(eventually([&] { return noFolder.model()->rowCount() == 4; }));
    std::unique_ptr<QMenu> menu(noFolder.makeContextMenu({id}));
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    EXPECT_FALSE(menu->actions()[2]->isEnabled());

    // The menu concerns the selection when it opens on a selected row, else that row.
    view.resize(900, 400);
    view.show();
    selectRows(*view.table(), {0, 1});
    const QPoint onFirst = view.table()->visualRect(view.model()->index(0, 0)).center();
    const QPoint onThird = view.table()->visualRect(view.model()->index(2, 0)).center();
    EXPECT_EQ(view.table()->menuIDs(onFirst).size(), 2u);
    EXPECT_EQ(view.table()->menuIDs(onThird), (std::set<std::int64_t>{view.model()->row(2).id()}));
    EXPECT_TRUE(view.table()->menuIDs({5, 390}).empty());
}

// Hero's files in a table, 203 of them: more than a screenful.
class ShotFilesOfALongShot : public ::testing::Test {
protected:
    void SetUp() override {
        for (int number = 10; number < 210; ++number) {
            document.addFile(QStringLiteral("Hero/Hero_%1.IIQ").arg(number, 4, 10, QLatin1Char('0')), hero);
        }
        view.resize(800, 400);
        view.show();
        ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 203; }));
    }

    TableDocument document;
    const std::int64_t hero = document.shotID(QStringLiteral("Hero"));
    ShotFilesView view{document.context(), Configuration{hero, false}};
};

// A live commit while the user works: the selection stays on the same files and the rows
// on screen stay where they are, though a file comes above them.
TEST_F(ShotFilesOfALongShot, ARefetchKeepsTheSelectionAndTheScrollPosition) {
    selectRows(*view.table(), {150, 151});
    const std::set<std::int64_t> selected = view.table()->selectedIDs();
    view.table()->scrollTo(view.model()->index(150, 0), QAbstractItemView::PositionAtTop);
    ASSERT_GT(view.table()->verticalScrollBar()->value(), 0);
    const int top = view.table()->rowAt(0);
    const std::int64_t shown = view.model()->row(top).id();
    const int shownAt = view.table()->rowViewportPosition(top);

    document.addFile(QStringLiteral("Hero/Hero_0005.IIQ"), hero);
    document.run(QStringLiteral("UPDATE captureFile SET starRating = 5 WHERE path = 'Hero/Hero_0160.IIQ'"));
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 204; }));
    EXPECT_EQ(view.table()->selectedIDs(), selected);
    // The file that came sorts above the rows on screen, which stay where they were.
    const std::optional<int> now = view.model()->rowOfKey(shown);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(*now, top + 1);
    EXPECT_EQ(view.table()->rowAt(0), *now);
    EXPECT_EQ(view.table()->rowViewportPosition(*now), shownAt);
    EXPECT_EQ(view.footerText(), QStringLiteral("2 of 204 selected"));
}

// Files gone from all over a long list in one commit come as one layout change: the
// selection stays on its files and the footer counts what is left.
TEST_F(ShotFilesOfALongShot, ScatteredRemovalsKeepTheSelectionAndRecountTheFooter) {
    selectRows(*view.table(), {100, 101});
    const std::set<std::int64_t> selected = view.table()->selectedIDs();
    int kept = 0;
    QStringList gone;
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const std::int64_t id = view.model()->row(row).id();
        if (row % 3 == 0 && !selected.contains(id)) {
            gone << QString::number(id);
        } else {
            ++kept;
        }
    }
    QSignalSpy layouts(view.model(), &QAbstractItemModel::layoutChanged);
    document.run(QStringLiteral("DELETE FROM captureFile WHERE id IN (%1)").arg(gone.join(QLatin1Char(','))));
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == kept; }));
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(view.table()->selectedIDs(), selected);
    EXPECT_EQ(view.footerText(), QStringLiteral("2 of %1 selected").arg(kept));
}

// A table's footer tells no count until its first rows have come: never "0 images"
// for a list that is still being read. Then it counts what came.
TEST(ShotFilesView, EveryFooterTellsNoCountBeforeItsFirstDelivery) {
    TableDocument document;
    using Kind = Tessery::ContentViewSelection::Kind;
    const auto files = [&](const Tessery::ContentViewSelection& selection) -> std::unique_ptr<QWidget> {
        return std::make_unique<ShotFilesView>(document.context(), ShotFilesView::configuration(selection));
    };
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        QString phrase;
    } cases[] = {
        {"shot", [&] { return files(Tessery::ContentViewSelection::shot(document.shotID("Hero"))); },
         QStringLiteral("%lld images")},
        {"all files", [&] { return files(Tessery::ContentViewSelection::section(Kind::allCaptureFiles)); },
         QStringLiteral("%lld images")},
        {"missing output", [&] { return files(Tessery::ContentViewSelection::section(Kind::missingOutput)); },
         QStringLiteral("%lld images")},
        {"unassigned", [&] { return std::make_unique<Tessery::UnassignedFilesView>(document.context()); },
         QStringLiteral("%lld images")},
        {"overview", [&] { return std::make_unique<Tessery::ShotlistOverviewView>(document.context()); },
         QStringLiteral("%lld shots")},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const std::unique_ptr<QWidget> view = example.make();
        const QLabel* footer = view->findChild<QLabel*>(QStringLiteral("footerText"));
        const auto* table = view->findChild<Tessery::RecordTableView*>();
        ASSERT_NE(footer, nullptr);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(footer->text(), QString());
        ASSERT_TRUE(eventually([&] { return !footer->text().isEmpty(); }));
        EXPECT_EQ(footer->text(),
                  Tessery::TableFooter::footerText(example.phrase, 0, table->model()->rowCount()));
    }
}

// All Files of a large shoot reads its first screenful first: the footer tells no count
// until the whole list is there, never the first screenful's as if it were the total.
// A list that fits in the first screenful is counted at once.
TEST(ShotFilesView, AllFilesTellsNoCountUntilTheWholeListIsThere) {
    TableDocument document;
    {
        ShotFilesView small(document.context(), Configuration{std::nullopt, false});
        ASSERT_TRUE(eventually([&] { return small.model()->rowCount() == 4; }));
        EXPECT_EQ(small.footerText(), QStringLiteral("4 images"));
    }
    const std::int64_t hero = document.shotID(QStringLiteral("Hero"));
    for (int number = 10; number < 310; ++number) {
        document.addFile(QStringLiteral("Hero/Hero_%1.IIQ").arg(number, 4, 10, QLatin1Char('0')), hero);
    }
    ShotFilesView view(document.context(), Configuration{std::nullopt, false});
    QStringList footers;
    const auto record = [&] { footers << view.footerText(); };
    QObject::connect(view.model(), &QAbstractItemModel::rowsInserted, &view, record);
    QObject::connect(view.model(), &QAbstractItemModel::modelReset, &view, record);
    QObject::connect(view.model(), &QAbstractItemModel::layoutChanged, &view, record);
    ASSERT_TRUE(eventually([&] { return view.footerText() == QStringLiteral("304 images"); }));
    ASSERT_FALSE(footers.isEmpty());
    for (const QString& footer : footers) {
        EXPECT_TRUE(footer.isEmpty() || footer == QStringLiteral("304 images"))
            << footers.join(u'|').toStdString();
    }
}

} // namespace
