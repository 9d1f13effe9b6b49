#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/views/cells/ShotStatusIndicator.h"
#include "app/views/cells/TableRoles.h"
#include "app/views/editing/UndoManager.h"
#include "app/views/menus/EditMenu.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "app/views/tests/TableFixtures.h"
#include "platform/sql/Database.h"
#include "platform/testing/ModelTesting.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using Model = Tessery::ShotlistOverviewModel;
// Each test's table model is under Qt's model tester.
using ShotlistOverviewView = Testing::WithCheckedModels<Tessery::ShotlistOverviewView>;
using ViewTesting::columnTexts;
using ViewTesting::eventually;
using ViewTesting::TableDocument;

int rowOf(const ShotlistOverviewView& view, TableDocument& document, const QString& name) {
    return view.model()->rowOfKey(document.shotID(name)).value_or(-1);
}

QString cell(const ShotlistOverviewView& view, int row, int column, int role = Qt::DisplayRole) {
    return view.model()->index(row, column).data(role).toString();
}

TEST(ShotlistOverviewView, ColumnsCountsSharesAndDroppedShots) {
    TableDocument document;
    ShotlistOverviewView view(document.context());
    ASSERT_TRUE(
        eventually([&] { return view.model()->rowCount() == 4 && view.model()->columnCount() == 13; }));
    QStringList titles;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        titles << view.model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles, (QStringList{"Status", "Shot", "Set List", "Shot Name", "Nickname", "Raw File Count",
                                   "Raw File Size", "Rated Files", "Percent Rated", "Tagged Files",
                                   "Percent Tagged", "JPEG", "Web \"JPEG\""}));
    const QHeaderView* header = view.table()->horizontalHeader();
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        const bool hidden = column == Model::setList || column == Model::shotName ||
                            column == Model::nickname || column == Model::ratedPercent ||
                            column == Model::taggedPercent;
        EXPECT_EQ(header->isSectionHidden(column), hidden) << column;
    }

    const int hero = rowOf(view, document, QStringLiteral("Hero"));
    EXPECT_EQ(cell(view, hero, Model::rawFileCount), QStringLiteral("3"));
    EXPECT_EQ(cell(view, hero, Model::rawFileSize), QStringLiteral("6 KB"));
    EXPECT_EQ(cell(view, hero, Model::ratedCount), QStringLiteral("2"));
    EXPECT_EQ(cell(view, hero, Model::ratedPercent), QStringLiteral("66.7%"));
    EXPECT_EQ(cell(view, hero, Model::taggedPercent), QStringLiteral("66.7%"));
    EXPECT_EQ(cell(view, hero, 11), QStringLiteral("2"));
    EXPECT_EQ(cell(view, hero, 12), QStringLiteral("2"));
    EXPECT_EQ(cell(view, hero, Model::status, Qt::ToolTipRole), QStringLiteral("Shot"));

    // No files: zero counts, the spelled-out size and 0.0%, never "nan%".
    const int empty = rowOf(view, document, QStringLiteral("Empty"));
    EXPECT_EQ(cell(view, empty, Model::rawFileCount), QStringLiteral("0"));
    EXPECT_EQ(cell(view, empty, Model::rawFileSize), QStringLiteral("Zero bytes"));
    EXPECT_EQ(cell(view, empty, Model::ratedPercent), QStringLiteral("0.0%"));
    EXPECT_EQ(cell(view, empty, Model::taggedPercent), QStringLiteral("0.0%"));
    // Its output counts are empty, not 0.
    EXPECT_EQ(cell(view, empty, 11), QString());
    EXPECT_EQ(cell(view, empty, 12), QString());
    EXPECT_EQ(Model::percentText(Model::share(1, 8)), QStringLiteral("12.5%"));

    // The nickname stands for the shot; a dropped shot is struck through and gray.
    const int detail = rowOf(view, document, QStringLiteral("Detail"));
    EXPECT_EQ(cell(view, detail, Model::shot), QStringLiteral("Close"));
    const int gone = rowOf(view, document, QStringLiteral("Gone"));
    EXPECT_TRUE(view.model()->index(gone, Model::shot).data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(view.model()->index(hero, Model::shot).data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_EQ(cell(view, gone, Model::status, Qt::ToolTipRole), QStringLiteral("Dropped"));

    EXPECT_EQ(view.footerText(), QStringLiteral("4 shots"));
    view.table()->selectionModel()->select(view.model()->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.table()->selectionModel()->select(view.model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.footerText(), QStringLiteral("2 of 4 selected"));
    document.run(QStringLiteral("DELETE FROM shotlist WHERE name != 'Hero'"));
    view.table()->clearSelection();
    ASSERT_TRUE(eventually([&] { return view.footerText() == QStringLiteral("1 shot"); }));
}

TEST(ShotlistOverviewView, HeadersSortInTheDatabaseAndPatternColumnsStartDescending) {
    TableDocument document;
    ShotlistOverviewView view(document.context());
    ASSERT_TRUE(
        eventually([&] { return view.model()->rowCount() == 4 && view.model()->columnCount() == 13; }));
    struct Case {
        int column;
        QStringList names;
    };
    // The name leads the first order, so the first click on "Shot" reverses it; "Shot"
    // sorts by the name although "Close" is shown for Detail. The pattern column puts
    // the shot with the most outputs on top. Only the leading rows named are checked.
    const std::vector<Case> cases{
        {Model::shot, {"Hero", "Gone", "Empty", "Close"}},
        {Model::shot, {"Close", "Empty", "Gone", "Hero"}},
        {Model::rawFileCount, {"Empty", "Gone", "Close", "Hero"}},
        {12, {"Hero"}},
        {Model::status, {"Empty", "Hero", "Close", "Gone"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.column);
        view.sortByColumn(test.column);
        EXPECT_TRUE(eventually([&] {
            return columnTexts(*view.model(), Model::shot).mid(0, test.names.size()) == test.names;
        })) << columnTexts(*view.model(), Model::shot).join(',').toStdString();
    }
    EXPECT_EQ(view.shotsQuery().sortOrder.front().column.name, QStringLiteral("status"));
}

TEST(ShotlistOverviewView, EditedCellsAreStoredAndAnOpenEditorSurvivesARefetch) {
    TableDocument document;
    ShotlistOverviewView view(document.context());
    view.resize(1200, 400);
    view.show();
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 4; }));
    const int hero = rowOf(view, document, QStringLiteral("Hero"));
    ASSERT_TRUE(view.model()->setData(view.model()->index(hero, Model::setList), QString()));
    ASSERT_TRUE(
        view.model()->setData(view.model()->index(hero, Model::nickname), QStringLiteral("The Hero")));
    ASSERT_TRUE(eventually([&] {
        const int row = rowOf(view, document, QStringLiteral("Hero"));
        return cell(view, row, Model::shot) == QStringLiteral("The Hero") &&
               cell(view, row, Model::setList).isEmpty();
    }));
    EXPECT_EQ(document.worker().dbQueue().read([](Platform::Sql::Database& db) {
        return db.fetchValue<QString>(QStringLiteral("SELECT setList FROM shotlist WHERE name = 'Hero'"));
    }),
              std::nullopt);

    // A name another shot has: one alert, the row keeps its name.
    QStringList alerts;
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts << alert.description; }});
    const int detail = rowOf(view, document, QStringLiteral("Detail"));
    ASSERT_TRUE(view.model()->setData(view.model()->index(detail, Model::shotName), QStringLiteral("Hero")));
    ASSERT_TRUE(eventually([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{"The name \"Hero\" is already taken. Please choose a different name."});
    EXPECT_EQ(cell(view, rowOf(view, document, QStringLiteral("Detail")), Model::shotName),
              QStringLiteral("Detail"));

    // An open editor stays open while another shot's files change.
    view.table()->horizontalHeader()->showSection(Model::nickname);
    const QModelIndex editing =
        view.model()->index(rowOf(view, document, QStringLiteral("Empty")), Model::nickname);
    view.table()->setCurrentIndex(editing);
    view.table()->edit(editing);
    QPointer<QLineEdit> editor = view.table()->findChild<QLineEdit*>(QStringLiteral("shotTextEditor"));
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("typing"));
    const int deliveries = view.model()->rowCount();
    document.addFile(QStringLiteral("Hero/Hero_0099.IIQ"), document.shotID(QStringLiteral("Hero")));
    ASSERT_TRUE(eventually([&] {
        return cell(view, rowOf(view, document, QStringLiteral("Hero")), Model::rawFileCount) ==
               QStringLiteral("4");
    }));
    EXPECT_EQ(view.model()->rowCount(), deliveries);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("typing"));
}

// The stored column of one shot; nullopt for NULL.
std::optional<QString> storedText(TableDocument& document, const QString& column, std::int64_t shotID) {
    return document.worker().dbQueue().read([&](Platform::Sql::Database& db) {
        return db.fetchValue<QString>(QStringLiteral("SELECT %1 FROM shotlist WHERE id = ?").arg(column),
                                      {shotID});
    });
}

// The rows as a full fetch in the table's first order reads them.
Tessery::ShotInfoQuery::Value storedRows(TableDocument& document) {
    return document.worker().dbQueue().read([](Platform::Sql::Database& db) {
        return Tessery::ShotInfoQuery{Tessery::shotInfoDefaultSortOrder()}.fetch(db);
    });
}

// Whether the table shows the stored rows: no delivery that moves a row is still on its
// way, so an edit opened on a row stays on it.
bool showsStored(const ShotlistOverviewView& view, TableDocument& document) {
    return view.model()->rows() == storedRows(document);
}

// The shown and the stored rows' texts, for the message of a wait that ran out.
std::string shownAndStored(const ShotlistOverviewView& view, TableDocument& document) {
    const auto describe = [](const Tessery::ShotInfoQuery::Value& rows) {
        QStringList texts;
        for (const Keelstone::ShotInfo& row : rows) {
            texts << QStringLiteral("%1 %2/%3/%4")
                         .arg(row.id().value_or(0))
                         .arg(row.shot.name, row.shot.setList.value_or(QStringLiteral("NULL")),
                              row.shot.nickname.value_or(QStringLiteral("NULL")));
        }
        return texts.join(QStringLiteral(", "));
    };
    return QStringLiteral("shown: %1; stored: %2")
        .arg(describe(view.model()->rows()), describe(storedRows(document)))
        .toStdString();
}

// Types `text` into the cell's editor and presses Return, as a user edits the cell.
void typeIntoCell(ShotlistOverviewView& view, const QModelIndex& index, const QString& text) {
    view.table()->horizontalHeader()->showSection(index.column());
    view.table()->setCurrentIndex(index);
    view.table()->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(view.table()->indexWidget(index));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->objectName(), QStringLiteral("shotTextEditor"));
    editor->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    // The delegate commits after the editor has seen the key, from the event queue; the
    // editor is deleted later still, and the next edit starts once it is gone.
    QPointer<QLineEdit> closing(editor);
    ASSERT_TRUE(eventually([&] { return !closing; }));
}

TEST(ShotlistOverviewView, ACellEditIsUndoneAndRedoneFromTheEditMenu) {
    TableDocument document;
    Tessery::UndoManager undo;
    Tessery::ViewContext context = document.context();
    context.undo = &undo;
    ShotlistOverviewView view(context);
    const Tessery::UndoActions actions = Tessery::makeUndoActions(&undo, &view);
    view.resize(1600, 400);
    view.show();
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 4; }));

    struct Case {
        const char* shot;
        int column;
        const char* sqlColumn;
        std::optional<QString> before;
        QString typed;
        // What the edit stores: NULL for a cleared set list or nickname, the text as
        // typed otherwise (not even the set list's outer "/" is trimmed).
        std::optional<QString> after;
    };
    const std::vector<Case> cases{
        {"Hero", Model::setList, "setList", "Day 1", "/Day 3/", "/Day 3/"},
        {"Gone", Model::setList, "setList", "Day 2", "", std::nullopt},
        {"Empty", Model::nickname, "nickname", std::nullopt, "Wide", "Wide"},
        {"Detail", Model::nickname, "nickname", "Close", "", std::nullopt},
        {"Gone", Model::shotName, "name", "Gone", "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(test.shot, test.sqlColumn).toStdString());
        const std::int64_t id = document.shotID(QString::fromUtf8(test.shot));
        const QString column = QString::fromUtf8(test.sqlColumn);
        ASSERT_EQ(storedText(document, column, id), test.before);
        // The rows must show the stored text before the edit starts from them.
        ASSERT_TRUE(eventually([&] { return showsStored(view, document); }))
            << shownAndStored(view, document);
        ASSERT_TRUE(eventually([&] {
            return cell(view, view.model()->rowOfKey(id).value_or(-1), test.column) ==
                   test.before.value_or("");
        }));
        // Each step is stored at once and shown once its delivery arrives. The last step
        // shows what the first did: waiting for every step in turn means no delivery of
        // this case is still on its way when the next case edits (a late one would move
        // rows under the next editor).
        const auto shows = [&](const std::optional<QString>& text) {
            return eventually([&] {
                return cell(view, view.model()->rowOfKey(id).value_or(-1), test.column) == text.value_or("");
            });
        };
        typeIntoCell(view, view.model()->index(*view.model()->rowOfKey(id), test.column), test.typed);
        EXPECT_EQ(storedText(document, column, id), test.after);
        ASSERT_TRUE(shows(test.after));
        ASSERT_TRUE(actions.undo->isEnabled());

        actions.undo->trigger();
        EXPECT_EQ(storedText(document, column, id), test.before);
        ASSERT_TRUE(shows(test.before));
        ASSERT_TRUE(actions.redo->isEnabled());
        actions.redo->trigger();
        EXPECT_EQ(storedText(document, column, id), test.after);
        ASSERT_TRUE(shows(test.after));
        actions.undo->trigger();
        EXPECT_EQ(storedText(document, column, id), test.before);
        ASSERT_TRUE(shows(test.before));
    }

    // A failed save: its alert, the row unchanged and no step to undo.
    undo.removeAllActions();
    QStringList alerts;
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts << alert.description; }});
    const std::int64_t detail = document.shotID(QStringLiteral("Detail"));
    ASSERT_TRUE(eventually([&] { return showsStored(view, document); })) << shownAndStored(view, document);
    typeIntoCell(view, view.model()->index(*view.model()->rowOfKey(detail), Model::shotName),
                 QStringLiteral("Hero"));
    // The refusal comes back from the worker's write: under load, after the editor closed.
    ASSERT_TRUE(eventually([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{"The name \"Hero\" is already taken. Please choose a different name."});
    EXPECT_EQ(storedText(document, QStringLiteral("name"), detail), QStringLiteral("Detail"));
    EXPECT_FALSE(actions.undo->isEnabled());
}

// The context-menu request a right click at `position` of the table's viewport makes.
void rightClick(ShotlistOverviewView& view, const QPoint& position) {
    QWidget* viewport = view.table()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QApplication::sendEvent(viewport, &click);
}

TEST(ShotlistOverviewView, TheContextMenuOpensOnTheClickedRow) {
    TableDocument document;
    ShotlistOverviewView view(document.context());
    std::optional<std::pair<std::set<std::int64_t>, std::optional<std::int64_t>>> requested;
    view.setMenuFactory(
        [&](const std::set<std::int64_t>& ids, std::optional<std::int64_t> clickedID, QWidget*) -> QMenu* {
            requested = {ids, clickedID};
            return nullptr;
        });
    view.resize(1200, 400);
    view.show();
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 4; }));
    const auto id = [&](const char* name) { return document.shotID(QString::fromUtf8(name)); };
    for (const char* name : {"Hero", "Empty"}) {
        view.table()->selectionModel()->select(view.model()->index(*view.model()->rowOfKey(id(name)), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    struct Case {
        const char* clicked;
        std::set<std::int64_t> ids;
    };
    // Hero was inserted first, so it leads the selected ids: a menu on Empty must still
    // act on Empty. A row outside the selection stands alone.
    const std::vector<Case> cases{
        {"Empty", {id("Hero"), id("Empty")}},
        {"Hero", {id("Hero"), id("Empty")}},
        {"Detail", {id("Detail")}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.clicked);
        requested.reset();
        const QRect cell = view.table()->visualRect(
            view.model()->index(*view.model()->rowOfKey(id(test.clicked)), Model::rawFileCount));
        rightClick(view, cell.center());
        ASSERT_TRUE(requested);
        EXPECT_EQ(requested->first, test.ids);
        EXPECT_EQ(requested->second, id(test.clicked));
    }

    // Below the last row no row is clicked and no shot concerned.
    requested.reset();
    rightClick(view, QPoint(10, view.table()->viewport()->height() - 2));
    ASSERT_TRUE(requested);
    EXPECT_TRUE(requested->first.empty());
    EXPECT_EQ(requested->second, std::nullopt);
}

TEST(ShotlistOverviewView, EscapeClearsASelectionOrPassesOn) {
    TableDocument document;
    ShotlistOverviewView view(document.context());
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 4; }));
    view.table()->selectionModel()->select(view.model()->index(1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view.table(), &first);
    EXPECT_TRUE(first.isAccepted());
    EXPECT_FALSE(view.table()->selectionModel()->hasSelection());
    QKeyEvent second(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view.table(), &second);
    EXPECT_FALSE(second.isAccepted());
}

TEST(ShotStatusIndicator, NameColourAndTheShowTextSetting) {
    TableDocument document;
    struct Case {
        std::int64_t status;
        QString name;
    };
    const std::vector<Case> cases{{0, "Not Shot"},  {1, "Shot"},       {2, "In-Progress"},
                                  {4, "Completed"}, {1028, "Dropped"}, {1024, "Dropped"}};
    for (const Case& test : cases) {
        Tessery::ShotStatusIndicator indicator(Keelstone::ShotStatus(test.status), &document.defaults());
        EXPECT_EQ(indicator.toolTip(), test.name);
        EXPECT_FALSE(indicator.showsText());
        EXPECT_EQ(indicator.sizeHint().width(), 10);
    }
    Tessery::ShotStatusIndicator indicator(Keelstone::ShotStatus(4), &document.defaults());
    ShotlistOverviewView view(document.context());
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 4; }));
    EXPECT_EQ(view.model()->index(0, Model::status).data(Qt::TextAlignmentRole).toInt(),
              static_cast<int>(Qt::AlignCenter));
    document.defaults().setValue(Tessery::ShotStatusIndicator::showTextKey, true);
    ASSERT_TRUE(eventually([&] { return indicator.showsText(); }));
    EXPECT_GT(indicator.sizeHint().width(), 10 + 6);
    ASSERT_TRUE(eventually([&] {
        return view.model()->index(0, Model::status).data(Qt::TextAlignmentRole).toInt() ==
               static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    }));
}

} // namespace
