/*
 * Checks the inspector's details view in two forms. With no shot id it shows document summary
 * sections; with an id whose row exists it shows the shot's fields, status and its own file
 * counts. The fixture builds a session worker and undo manager, and its makeView shows the view at
 * a fixed size, then settles the database queue so the first query results have been delivered.
 * Rows are read back by section object name and key through the ViewTesting helpers. Separate
 * tests cover DetailsSection re-layout when a value changes, and ShotInspector swapping its view
 * as navigation changes.
 */
#include "app/views/editing/DBTextField.h"
#include "app/views/editing/UndoManager.h"
#include "app/views/inspector/DetailsSection.h"
#include "app/views/inspector/ShotDetailsView.h"
#include "app/views/inspector/ShotInspector.h"
#include "app/views/tests/ViewTesting.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using Platform::Sql::Database;
using ViewTesting::rowShown;
using ViewTesting::rowValue;

class ShotDetailsViewTest : public ::testing::Test {
protected:
    // A fixed en_US default makes the view format numbers as the expected strings are written,
    // with "1,234" grouping and "33.3%".
    ShotDetailsViewTest() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    // std::nullopt asks for the document summary. The fixed 260×900 size makes the width checks
    // repeatable, and settling before returning means counts are already shown.
    std::unique_ptr<ShotDetailsView> makeView(std::optional<std::int64_t> shotID) {
        auto view = std::make_unique<ShotDetailsView>(
            shotID, ViewContext{m_worker.queries(), m_worker.edits(), nullptr, nullptr, nullptr, &m_undo});
        view->resize(260, 900);
        view->show();
        ViewTesting::settle(m_worker.dbQueue());
        return view;
    }

    SessionWorker m_worker{false};
    // The text fields record their edits here; the editing test undoes through it.
    UndoManager m_undo;
};

// An expected row: the section's object name, the row key, and the value as UTF-8.
struct Row {
    const char* section;
    const char* key;
    const char* value;
};

// Each row must be shown and hold its value. The trace names the row when either check fails.
void expectRows(const QWidget* view, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.section) + " / " + row.key);
        EXPECT_TRUE(rowShown(view, QString::fromLatin1(row.section), QString::fromLatin1(row.key)));
        EXPECT_EQ(rowValue(view, QString::fromLatin1(row.section), QString::fromLatin1(row.key)),
                  QString::fromUtf8(row.value));
    }
}

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget& widget) { widget.installEventFilter(this); }
    // The requests since the last call, once those posted have been delivered.
    int take() {
        // Delivers the layout requests still posted, so they count in this call rather than the
        // next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return std::exchange(m_count, 0);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Only counts; returning false lets every event continue to the widget.
        m_count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        return false;
    }

private:
    int m_count = 0;
};

// A value that changes with every delivery (a count while files stream in) lays out
// its panel again only when its text needs another size, and always shows whole.
TEST(DetailsSection, AValueLaysOutItsPanelOnlyWhenItsTextNeedsAnotherSize) {
    // laidOut says whether the change should post a layout request to the section.
    const struct {
        const char* name;
        const char* before;
        const char* after;
        bool laidOut;
    } cases[] = {
        {"the same text", "1,234", "1,234", false},
        {"another count of the same width", "1,234", "5,678", false},
        {"a wider count", "9,999", "10,000", true},
        {"a narrower count", "10,000", "9,999", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        auto* section = new DetailsSection(QStringLiteral("section"), QStringLiteral("Raw Files"), false);
        QLabel* value = section->addRow(QStringLiteral("Count"), QStringLiteral("Count"));
        layout->addWidget(section);
        layout->addStretch(1);
        section->setValue(QStringLiteral("Count"), QString::fromLatin1(test.before));
        panel.resize(260, 200);
        panel.show();
        // The value's own layout is the section's; a request there is one for the panel.
        LayoutRequests requests(*section);
        // Discards the requests caused by showing the panel, so only the setValue below is
        // counted.
        requests.take();
        const int widthBefore = value->width();
        section->setValue(QStringLiteral("Count"), QString::fromLatin1(test.after));
        // A request is expected only when the new text needs a different width.
        EXPECT_EQ(requests.take() > 0, test.laidOut);
        EXPECT_EQ(value->text(), QString::fromLatin1(test.after));
        // The label is at least as wide as its text, so the value is never clipped.
        EXPECT_GE(value->width(), value->fontMetrics().horizontalAdvance(value->text()));
        // Only the narrower case may shrink the label; equal or wider text keeps or grows it.
        EXPECT_EQ(value->width() < widthBefore, QByteArray(test.name) == "a narrower count");
    }
}

TEST_F(ShotDetailsViewTest, AnEmptyDocumentSummarisesToZeros) {
    // Removing the output patterns leaves the output files section nothing to show, so it is
    // hidden, as checked below.
    m_worker.dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 1")); });
    const auto view = makeView(std::nullopt);
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("shotBlock"))->isHidden());
    // With nothing to divide, both percentages read 0.0%, and the size reads "Zero bytes".
    expectRows(view.get(), {{"shotlistSection", "Count", "0"},
                            {"shotlistSection", "Unshot", "0"},
                            {"shotlistSection", "Shot", "0"},
                            {"rawFilesSection", "Count", "0"},
                            {"rawFilesSection", "Unassigned", "0"},
                            {"rawFilesSection", "Size", "Zero bytes"},
                            {"colorTagsSection", "Total Tagged", "0"},
                            {"colorTagsSection", "Percent Tagged", "0.0%"},
                            {"ratingsSection", "Total Rated", "0"},
                            {"ratingsSection", "Percent Rated", "0.0%"}});
    // These status rows show only when their count is nonzero; Count, Unshot and Shot always show.
    for (const char* key : {"In-Progress", "Completed", "Dropped"}) {
        EXPECT_FALSE(rowShown(view.get(), QStringLiteral("shotlistSection"), QString::fromLatin1(key)))
            << key;
    }
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("outputFilesSection"))->isHidden());
    // Every tag row and every rating from 0 to 5 shows, each with 0.
    for (const char* tag : {"none", "red", "orange", "yellow", "green", "blue", "pink", "purple"}) {
        EXPECT_EQ(rowValue(view.get(), QStringLiteral("colorTagsSection"), QString::fromLatin1(tag)),
                  QStringLiteral("0"));
    }
    for (int rating = 0; rating <= 5; ++rating) {
        EXPECT_EQ(rowValue(view.get(), QStringLiteral("ratingsSection"), QString::number(rating)),
                  QStringLiteral("0"));
    }
}

TEST_F(ShotDetailsViewTest, TheSummaryCountsAssignedFilesAndEveryFilesStatistics) {
    const ViewTesting::Shoot shoot(m_worker);
    const auto view = makeView(std::nullopt);
    // The percentages divide by all 15 files, the 12 assigned plus the 3 unassigned. 5/15 gives
    // 33.3% and 6/15 gives 40.0%. The rows agree: none 10 plus 5 tagged is 15, and rating 0 at 9
    // plus 6 rated is 15.
    expectRows(view.get(), {{"shotlistSection", "Count", "2"},
                            {"shotlistSection", "Unshot", "0"},
                            {"shotlistSection", "Shot", "1"},
                            {"shotlistSection", "In-Progress", "1"},
                            {"shotlistSection", "Dropped", "1"},
                            {"rawFilesSection", "Count", "12"},
                            {"rawFilesSection", "Unassigned", "3"},
                            {"rawFilesSection", "Size", "10 MB"},
                            {"colorTagsSection", "red", "2"},
                            {"colorTagsSection", "purple", "2"},
                            {"colorTagsSection", "none", "10"},
                            {"colorTagsSection", "Total Tagged", "5"},
                            {"colorTagsSection", "Percent Tagged", "33.3%"},
                            {"ratingsSection", "0", "9"},
                            {"ratingsSection", "4", "2"},
                            {"ratingsSection", "Total Rated", "6"},
                            {"ratingsSection", "Percent Rated", "40.0%"}});
    // A dropped, completed shot counts as dropped only.
    EXPECT_FALSE(rowShown(view.get(), QStringLiteral("shotlistSection"), QStringLiteral("Completed")));
    // Over the whole document: four of the six JPEGs exist.
    EXPECT_EQ(rowValue(view.get(), QStringLiteral("outputFilesSection"), QString::number(shoot.jpeg)),
              QStringLiteral("4"));
}

TEST_F(ShotDetailsViewTest, AShotShowsItsFieldsStatusAndOwnFiles) {
    const ViewTesting::Shoot shoot(m_worker);
    const auto view = makeView(shoot.hero);
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("shotBlock"))->isHidden());
    // The document's shot list summary is hidden while one shot is shown.
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("shotlistSection"))->isHidden());
    EXPECT_EQ(view->nameField()->text(), QStringLiteral("Hero"));
    EXPECT_EQ(view->nicknameField()->text(), QString());
    // With no nickname, the nickname field shows the shot's name as placeholder.
    EXPECT_EQ(view->nicknameField()->placeholderText(), QStringLiteral("Hero"));
    EXPECT_EQ(view->setListField()->text(), QString());
    // Here the percentages use the shot's own 10 files: 3/10 is 30.0% and 4/10 is 40.0%.
    expectRows(view.get(), {{"statusSection", "Status", "Shot"},
                            {"rawFilesSection", "Count", "10"},
                            {"rawFilesSection", "Size", "10 MB"},
                            {"colorTagsSection", "Total Tagged", "3"},
                            {"colorTagsSection", "Percent Tagged", "30.0%"},
                            {"ratingsSection", "Total Rated", "4"},
                            {"ratingsSection", "Percent Rated", "40.0%"}});
    EXPECT_FALSE(rowShown(view.get(), QStringLiteral("rawFilesSection"), QStringLiteral("Unassigned")));
    const QString jpeg = QString::number(shoot.jpeg);
    EXPECT_EQ(rowValue(view.get(), QStringLiteral("outputFilesSection"), jpeg), QStringLiteral("4"));
    // Fewer outputs than files: red.
    const auto* count = view->findChild<QWidget*>(QStringLiteral("value:") + jpeg);
    EXPECT_EQ(count->palette().color(QPalette::WindowText), QColor(255, 59, 48));
}

// The inspector shows no count before its queries deliver: the zeros it showed meanwhile
// were no count of the shot's, and reading a long shoot's counts takes a while.
TEST_F(ShotDetailsViewTest, NoCountShowsBeforeTheCountsArrive) {
    const ViewTesting::Shoot shoot(m_worker);
    for (const std::optional<std::int64_t> shot :
         {std::optional<std::int64_t>(shoot.hero), std::optional<std::int64_t>()}) {
        SCOPED_TRACE(shot ? "a shot" : "the document");
        // Built without makeView, so the worker's deliveries have not reached the view yet.
        ShotDetailsView view(
            shot, ViewContext{m_worker.queries(), m_worker.edits(), nullptr, nullptr, nullptr, &m_undo});
        // Deliveries reach the view on the main thread, which has not turned since.
        const Row unknown[] = {{"rawFilesSection", "Count", ""},         {"rawFilesSection", "Size", ""},
                               {"colorTagsSection", "Total Tagged", ""}, {"colorTagsSection", "red", ""},
                               {"ratingsSection", "Total Rated", ""},    {"ratingsSection", "0", ""},
                               {"shotlistSection", "Count", ""}};
        for (const Row& row : unknown) {
            SCOPED_TRACE(std::string(row.section) + " / " + row.key);
            EXPECT_EQ(rowValue(&view, QString::fromLatin1(row.section), QString::fromLatin1(row.key)),
                      QString());
        }
        // Once the queue settles, the counts arrive: 10 files for the shot, 12 for the document.
        ViewTesting::settle(m_worker.dbQueue());
        EXPECT_EQ(rowValue(&view, QStringLiteral("rawFilesSection"), QStringLiteral("Count")),
                  shot ? QStringLiteral("10") : QStringLiteral("12"));
        EXPECT_EQ(rowValue(&view, QStringLiteral("ratingsSection"), QStringLiteral("Total Rated")),
                  shot ? QStringLiteral("4") : QStringLiteral("6"));
        if (!shot) {
            EXPECT_EQ(rowValue(&view, QStringLiteral("shotlistSection"), QStringLiteral("Count")),
                      QStringLiteral("2"));
        }
    }
}

TEST_F(ShotDetailsViewTest, AnIdWithoutRowShowsTheSummaryWithoutUnassignedFiles) {
    const ViewTesting::Shoot shoot(m_worker);
    // 9999 has no row. The summary layout shows, but file counts are the id's own, so Count is 0
    // rather than the document's 12, and Unassigned is hidden.
    const auto view = makeView(9999);
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("shotBlock"))->isHidden());
    EXPECT_TRUE(rowShown(view.get(), QStringLiteral("shotlistSection"), QStringLiteral("Count")));
    EXPECT_FALSE(rowShown(view.get(), QStringLiteral("rawFilesSection"), QStringLiteral("Unassigned")));
    EXPECT_EQ(rowValue(view.get(), QStringLiteral("rawFilesSection"), QStringLiteral("Count")),
              QStringLiteral("0"));
}

TEST_F(ShotDetailsViewTest, AllShotsDroppedCountOnlyAsDropped) {
    m_worker.dbQueue().write([](Database& db) {
        // Both statuses carry 1024. The first call's status is 1024 alone; the second's is 1024 +
        // 4.
        ViewTesting::insertShot(db, QStringLiteral("A"), std::nullopt, 1024);
        ViewTesting::insertShot(db, QStringLiteral("B"), std::nullopt, 1024 + 4);
    });
    const auto view = makeView(std::nullopt);
    // Dropped shots are left out of Count. B counts as Dropped and not Completed, even though its
    // status includes 4.
    expectRows(view.get(), {{"shotlistSection", "Count", "0"},
                            {"shotlistSection", "Unshot", "0"},
                            {"shotlistSection", "Dropped", "2"}});
    EXPECT_FALSE(rowShown(view.get(), QStringLiteral("shotlistSection"), QStringLiteral("Completed")));
}

TEST_F(ShotDetailsViewTest, FieldsEditTheShotAndFollowChangesMadeElsewhere) {
    const ViewTesting::Shoot shoot(m_worker);
    // Any alert fails the test, so a failed write cannot pass unnoticed.
    TessUI::Dialogs::ScopedDialogOverride noAlerts(
        {.showAlert = [](QWidget*, const TessUI::Dialogs::Alert& alert) {
            ADD_FAILURE() << alert.description.toStdString();
        }});
    const auto view = makeView(shoot.detail);
    // Makes the view the active window so that setFocus takes effect.
    QApplication::setActiveWindow(view.get());
    DBTextField* nickname = view->nicknameField();
    EXPECT_EQ(nickname->text(), QStringLiteral("D"));
    nickname->setFocus();
    nickname->clear();
    // Return commits the cleared text. The stored nickname becomes NULL, and the placeholder falls
    // back to the name "Detail".
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(nickname, &enter);
    EXPECT_EQ(ViewTesting::shotColumn(m_worker, shoot.detail, QStringLiteral("nickname")),
              QStringLiteral("NULL"));
    EXPECT_EQ(nickname->placeholderText(), QStringLiteral("Detail"));

    // Typing in the set list while indexing recomputes the status: the status row
    // follows, the typing stays.
    DBTextField* setList = view->setListField();
    setList->setFocus();
    // The typed letter is not committed. Status 4 is then written straight to the database, as
    // indexing would write it.
    QKeyEvent letter(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("X"));
    QApplication::sendEvent(setList, &letter);
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET status = 4 WHERE id = ?"), {shoot.detail});
    });
    ASSERT_TRUE(Testing::waitUntil([&] {
        return rowValue(view.get(), QStringLiteral("statusSection"), QStringLiteral("Status")) == "Completed";
    }));
    // The status row took the change while the set list kept its uncommitted text and the nickname
    // stayed empty.
    EXPECT_EQ(setList->text(), QStringLiteral("X"));
    EXPECT_EQ(nickname->text(), QString());

    // Renamed elsewhere: the name field, not being edited, shows the new name.
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET name = 'Detail B' WHERE id = ?"), {shoot.detail});
    });
    // The name field is not being edited, so it takes the new name, and the nickname placeholder
    // follows.
    ASSERT_TRUE(Testing::waitUntil([&] { return view->nameField()->text() == QStringLiteral("Detail B"); }));
    EXPECT_EQ(nickname->placeholderText(), QStringLiteral("Detail B"));
    // Undo reverts only the nickname commit, back to "D". The status and the rename were written
    // outside the undo manager and stay as they are.
    m_undo.undo();
    EXPECT_EQ(ViewTesting::shotColumn(m_worker, shoot.detail, QStringLiteral("nickname")),
              QStringLiteral("D"));
    EXPECT_EQ(ViewTesting::shotColumn(m_worker, shoot.detail, QStringLiteral("status")), QStringLiteral("4"));
    EXPECT_EQ(ViewTesting::shotColumn(m_worker, shoot.detail, QStringLiteral("name")),
              QStringLiteral("Detail B"));
}

TEST_F(ShotDetailsViewTest, ADeletedShotStaysOnDisplay) {
    const ViewTesting::Shoot shoot(m_worker);
    const auto view = makeView(shoot.hero);
    m_worker.dbQueue().write(
        [&](Database& db) { db.execute(QStringLiteral("DELETE FROM shotlist WHERE id = ?"), {shoot.hero}); });
    ViewTesting::settle(m_worker.dbQueue());
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("shotBlock"))->isHidden());
    EXPECT_EQ(view->nameField()->text(), QStringLiteral("Hero"));
}

// A name longer than the field shows its start, when the shot is shown and when it is
// renamed elsewhere; the field still holds the whole name.
TEST_F(ShotDetailsViewTest, ALongNameShowsItsStart) {
    const ViewTesting::Shoot shoot(m_worker);
    const QString longName =
        QStringLiteral("Spring collection, look 12: linen jacket over the striped shirt, "
                       "front and back, on the grey backdrop");
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET name = ? WHERE id = ?"), {longName, shoot.hero});
    });
    const auto view = makeView(shoot.hero);
    DBTextField* name = view->nameField();
    ASSERT_TRUE(Testing::waitUntil([&] { return name->text() == longName; }));
    // The name is wider than the field, so a cursor at 0 keeps its start in view.
    ASSERT_LT(name->width(), name->fontMetrics().horizontalAdvance(longName));
    EXPECT_EQ(name->cursorPosition(), 0);
    const QString renamed = longName + QStringLiteral(", second take");
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET name = ? WHERE id = ?"), {renamed, shoot.hero});
    });
    ASSERT_TRUE(Testing::waitUntil([&] { return name->text() == renamed; }));
    // A rename delivered later also leaves the cursor at the start.
    EXPECT_EQ(name->cursorPosition(), 0);
}

// A pattern's name as long as a sentence shortens to the inspector's width, with the whole
// name in its tooltip, so the counts beside it stay in view.
TEST_F(ShotDetailsViewTest, ALongOutputPatternNameShortensToTheInspector) {
    const ViewTesting::Shoot shoot(m_worker);
    QString longName;
    // Repeats the phrase, then cuts it to exactly 150 characters.
    while (longName.size() < 150) {
        longName += QStringLiteral("Web JPEG for the client review ");
    }
    longName.truncate(150);
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("UPDATE matchingPattern SET name = ? WHERE id = ?"),
                   {longName, shoot.jpeg});
    });
    const auto view = makeView(shoot.hero);
    QLabel* title = nullptr;
    ASSERT_TRUE(Testing::waitUntil([&] {
        // A pattern's title label is named "title:" followed by the pattern id. The test waits
        // until it exists and is visible.
        title = view->findChild<QLabel*>(QStringLiteral("title:%1").arg(shoot.jpeg));
        return title != nullptr && title->isVisible();
    }));
    // The label keeps the whole name as text while being drawn narrower than it.
    EXPECT_EQ(title->text(), longName);
    // The content is no wider than the viewport, so nothing needs horizontal scrolling.
    EXPECT_LE(view->widget()->width(), view->viewport()->width());
    EXPECT_LT(title->width(), title->fontMetrics().horizontalAdvance(longName));
    EXPECT_EQ(title->toolTip().toStdString(), longName.toStdString());
    auto* count = view->findChild<QWidget*>(QStringLiteral("value:%1").arg(shoot.jpeg));
    ASSERT_NE(count, nullptr);
    // The count's right edge lies inside the viewport.
    EXPECT_LE(count->mapTo(view->viewport(), QPoint(count->width(), 0)).x(), view->viewport()->width());
}

TEST_F(ShotDetailsViewTest, TheInspectorFollowsTheSelectedShot) {
    const ViewTesting::Shoot shoot(m_worker);
    ShotInspector inspector(
        ViewContext{m_worker.queries(), m_worker.edits(), nullptr, nullptr, nullptr, &m_undo});
    // With no selection, the inspector shows the summary view.
    EXPECT_EQ(inspector.detailsView()->shotID(), std::nullopt);
    const ShotDetailsView* summary = inspector.detailsView();
    m_worker.window().setNavigation(ContentViewSelection::section(ContentViewSelection::Kind::statistics));
    // Selecting a section, not a shot, keeps the same summary view object.
    EXPECT_EQ(inspector.detailsView(), summary);
    m_worker.window().setNavigation(ContentViewSelection::shot(shoot.hero));
    ASSERT_TRUE(Testing::waitUntil([&] { return inspector.detailsView()->shotID() == shoot.hero; }));
    m_worker.window().setNavigation(ContentViewSelection::shot(shoot.detail));
    ASSERT_TRUE(Testing::waitUntil([&] { return inspector.detailsView()->shotID() == shoot.detail; }));
    // After two shot selections only one details view remains a child; earlier views are not kept
    // alongside it.
    EXPECT_EQ(inspector.findChildren<ShotDetailsView*>().size(), 1);
}

} // namespace
