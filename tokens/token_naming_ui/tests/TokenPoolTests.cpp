/*
 * Tests for the TokenPool widget. The widget pairs an editable token field with a preview label
 * and a sorted list of read-only entry tokens. Each pool edits the fixture's PatternOwner through
 * its binding, so edits made in the field show up in owner.pattern. The preview renders that
 * pattern against a dictionary context in which shotName is "Beach" and capture is 7. Tests build
 * a pool with makePool, drive it with synthetic keys, mouse input and drag events, and then check
 * the preview text, the owner's pattern and the entry list.
 */
#include "TestTokens.h"
#include "tokens/token_naming/ComputerName.h"
#include "tokens/token_naming/Counter.h"
#include "tokens/token_naming/CurrentDate.h"
#include "tokens/token_naming/DictionaryTokenContext.h"
#include "tokens/token_naming/EXIFDate.h"
#include "tokens/token_naming/FixedString.h"
#include "tokens/token_naming/KeyName.h"
#include "tokens/token_naming/UserName.h"
#include "tokens/token_naming_ui/StaticToken.h"
#include "tokens/token_naming_ui/TokenField.h"
#include "tokens/token_naming_ui/TokenPool.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using namespace Quillmark;
using namespace QuillmarkUI;
using namespace QuillmarkUITest;

// Keeps the order of the entries, so that comparing against a literal list also checks the pool's
// sorting.
QStringList ids(const std::vector<PoolToken>& entries) {
    QStringList result;
    for (const PoolToken& entry : entries) {
        result << entry.id;
    }
    return result;
}

class TokenPoolTest : public ::testing::Test {
protected:
    // The pattern is stored before the pool is built so that the pool starts from it. The pool is
    // sized, shown and its events are processed so that geometry such as objectRect and cursorRect
    // is valid before tests click on it or drop onto it.
    std::unique_ptr<TokenPool> makePool(const QString& pattern, TokenPool::AvailableTokens available) {
        owner.pattern = pattern;
        auto pool = std::make_unique<TokenPool>(owner.binding(), context, std::move(available), manager);
        pool->resize(500, 400);
        pool->show();
        QApplication::processEvents();
        return pool;
    }

    // Token registry shared by the owner, the pool and the expected renderings in every test of
    // this fixture.
    TokenManager manager{withShotToken(), false};
    // Holds the pattern string that the pool reads and writes through binding(). Tests read
    // owner.pattern to see what an edit stored.
    PatternOwner owner{manager, {}};
    // Values the tokens render from: the Shot token turns shotName into "Beach", and the counter
    // pads capture 7 to its digit count, so 4 digits give "0007".
    std::shared_ptr<const TokenContext> context =
        std::make_shared<DictionaryTokenContext>(DictionaryTokenContext{
            {QStringLiteral("shotName"), QStringLiteral("Beach")}, {QStringLiteral("capture"), qint64(7)}});
    // Passed as a callable that the pool invokes to get its types. These two types give three
    // entries, sorted as BasicCounter, Shot, Shot.
    TokenPool::AvailableTokens sessionTypes = [] {
        return TokenTypeList{&ShotToken::tokenType(), &Tokens::Counter::tokenType()};
    };
};

// An empty pattern shows the word "Empty" instead of a rendering, in italics and in the
// placeholder colour, so it cannot be mistaken for a pattern whose rendering is that text.
TEST_F(TokenPoolTest, AnEmptyListPreviewsAsEmptyInSecondaryItalic) {
    auto pool = makePool({}, sessionTypes);
    const auto* title = pool->findChild<QLabel*>("previewTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Preview:");
    const QLabel* preview = pool->previewLabel();
    EXPECT_EQ(preview->text(), "Empty");
    EXPECT_TRUE(preview->font().italic());
    EXPECT_EQ(preview->palette().color(QPalette::WindowText),
              pool->palette().color(QPalette::PlaceholderText));
}

// Literal text passes through and each token is replaced by its rendering, which gives IMG_ +
// Beach + _ + 0007. The preview must match what the manager itself renders for the same binding
// and context.
TEST_F(TokenPoolTest, APatternPreviewsAsItsRenderingVerbatim) {
    auto pool =
        makePool("IMG_{Shot shotName}_" + QStringLiteral("{BasicCounter capture\u001e4}"), sessionTypes);
    const QLabel* preview = pool->previewLabel();
    EXPECT_EQ(preview->text(), "IMG_Beach_0007");
    EXPECT_EQ(preview->text(), manager.renderTokens(owner.binding().get(), *context));
    EXPECT_FALSE(preview->font().italic());
    EXPECT_EQ(preview->palette().color(QPalette::WindowText), pool->palette().color(QPalette::WindowText));
}

// Walks the preview through typing, pasting, committing a typed token, deleting it and clearing
// the whole field. After every step the owner and the preview must agree.
TEST_F(TokenPoolTest, ThePreviewFollowsEveryEdit) {
    auto pool = makePool({}, sessionTypes);
    TokenField* field = pool->tokenField();
    QStringList previews;
    // Sends one character per click so that a preview can be recorded after each keystroke.
    for (const QChar key : QStringLiteral("IMG_")) {
        QTest::keyClicks(field, QString(key));
        previews << pool->previewLabel()->text();
    }
    EXPECT_EQ(previews, (QStringList{"I", "IM", "IMG", "IMG_"}));

    // The clipboard holds encoded pattern text, and pasting it inserts a Shot token, which renders
    // as Beach.
    QGuiApplication::clipboard()->setText(QStringLiteral("{Shot shotName}"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pool->previewLabel()->text(), "IMG_Beach");

    // The typed braces asked for 3 digits, so after Return capture 7 renders as "007" rather than
    // "0007".
    QTest::keyClicks(field, QStringLiteral("{BasicCounter capture 3}"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(pool->previewLabel()->text(), "IMG_Beach007");

    // A single Backspace removes the whole counter token just before the cursor, not one character
    // of its text.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(pool->previewLabel()->text(), "IMG_Beach");

    // Select all and Delete leave an empty string in the owner, and the preview goes back to the
    // italic "Empty" state.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(pool->previewLabel()->text(), "Empty");
    EXPECT_TRUE(pool->previewLabel()->font().italic());
    EXPECT_EQ(owner.pattern, "");
}

// UserName is listed first, yet BasicCounter sorts ahead of Username by ID. Each row's StaticToken
// holds that entry's token, and the list item stores the ID under Qt::UserRole.
TEST_F(TokenPoolTest, EntriesAreSortedByPoolIDWhateverTheTypeOrder) {
    auto pool = makePool({}, [] {
        return TokenTypeList{&Tokens::UserName::tokenType(), &Tokens::Counter::tokenType()};
    });
    EXPECT_EQ(ids(pool->entries()), (QStringList{"BasicCounter", "Username"}));
    const QList<StaticToken*> rows = pool->entryTokens();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(manager.encode(rows[0]->objectValue()), QStringLiteral("{BasicCounter capture\u001e4}"));
    EXPECT_EQ(rows[0]->coordinator().displayString(rows[0]->objectValue().at(0)), "4 Digit Counter");
    EXPECT_EQ(rows[1]->coordinator().displayString(rows[1]->objectValue().at(0)), "Username");
    EXPECT_EQ(pool->entryList()->item(1)->data(Qt::UserRole).toString(), "Username");
}

// Each date type contributes five entries. Because the IDs are their titles, all "Current" entries
// sort before all "Image" entries: ten in all.
TEST_F(TokenPoolTest, DateEntriesSortByTheirTitles) {
    auto pool = makePool({}, [] {
        return TokenTypeList{&Tokens::EXIFDate::tokenType(), &Tokens::CurrentDate::tokenType()};
    });
    EXPECT_EQ(ids(pool->entries()),
              (QStringList{"Current Date", "Current Day of Month", "Current Day of Week", "Current Month",
                           "Current Year", "Image Date", "Image Day of Month", "Image Day of Week",
                           "Image Month", "Image Year"}));
    EXPECT_EQ(pool->entryTokens().size(), 10);
}

// Both types share one ID, so only the order of the types can decide. Swapping the types swaps the
// titles, which shows that the sort keeps the input order on ties.
TEST_F(TokenPoolTest, EntriesWithEqualIDsKeepTheOrderOfTheirTypes) {
    const TokenTypeList oneTwo{&SameIDToken<1>::tokenType(), &SameIDToken<2>::tokenType()};
    const TokenTypeList twoOne{&SameIDToken<2>::tokenType(), &SameIDToken<1>::tokenType()};
    const auto titles = [](const std::vector<PoolToken>& entries) {
        QStringList result;
        for (const PoolToken& entry : entries) {
            result << entry.token.as<TokenUI>()->displayString();
        }
        return result;
    };
    EXPECT_EQ(titles(poolTokens(oneTwo)), (QStringList{"1", "2"}));
    EXPECT_EQ(titles(poolTokens(twoOne)), (QStringList{"2", "1"}));
}

// Built without a list of available types, and without being shown. The result matches every type
// in the fixture's registry, with Shot appearing twice just as it does in sessionTypes.
TEST_F(TokenPoolTest, WithoutAvailableTypesThePoolOffersEveryRegisteredEditingType) {
    owner.pattern.clear();
    TokenPool pool(owner.binding(), context, manager);
    EXPECT_EQ(ids(pool.entries()),
              (QStringList{"BasicCounter", "ComputerName", "Current Date", "Current Day of Month",
                           "Current Day of Week", "Current Month", "Current Year", "Image Date",
                           "Image Day of Month", "Image Day of Week", "Image Month", "Image Year", "Shot",
                           "Shot", "Username"}));
}

// FixedString and KeyName add no pool entries. The field must still turn typed text into a token
// on Return, and the preview must render it.
TEST_F(TokenPoolTest, ARegistryWithoutEditingTypesGivesAnEmptyListAndAWorkingField) {
    TokenManager plain({&Tokens::FixedString::tokenType(), &Tokens::KeyName::tokenType()});
    PatternOwner plainOwner{plain, {}};
    TokenPool pool(plainOwner.binding(), context, plain);
    pool.show();
    EXPECT_EQ(pool.entryList()->count(), 0);
    EXPECT_EQ(pool.previewLabel()->text(), "Empty");
    QTest::keyClicks(pool.tokenField(), QStringLiteral("{Fixed a}"));
    QTest::keyClick(pool.tokenField(), Qt::Key_Return);
    EXPECT_EQ(plainOwner.pattern, "{Fixed a}");
    EXPECT_EQ(pool.previewLabel()->text(), "a");
}

TEST_F(TokenPoolTest, DraggingAnEntryIntoTheFieldInsertsIt) {
    auto pool = makePool(QStringLiteral("IMG_"), sessionTypes);
    const QList<StaticToken*> rows = pool->entryTokens();
    ASSERT_EQ(ids(pool->entries()), (QStringList{"BasicCounter", "Shot", "Shot"}));
    StaticToken* entry = rows.at(0);

    // Press on the entry and move far enough to start a drag; the offscreen platform ends
    // the drag at once, so the drop below is delivered by hand with the data it carries.
    const QPoint start = entry->objectRect(0).center().toPoint();
    QTest::mousePress(entry->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(entry->viewport(), start + QPoint(QApplication::startDragDistance() + 10, 0));
    QTest::mouseRelease(entry->viewport(), Qt::LeftButton, {}, start);
    // Takes the data the drag would have carried. That data is the encoded pattern text of the
    // entry's token.
    const std::unique_ptr<QMimeData> dragged = entry->selectionMimeData();
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->text(), QStringLiteral("{BasicCounter capture\u001e4}"));

    TokenField* field = pool->tokenField();
    QTextCursor end = field->textCursor();
    end.movePosition(QTextCursor::End);
    // Aims 20 pixels past the end of the text, so that the drop lands after "IMG_".
    const QPoint target = field->cursorRect(end).center() + QPoint(20, 0);
    // The enter, move and drop events must each be accepted, and the drop must report a copy.
    QDragEnterEvent enter(target, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(target, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(target, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);

    // The dropped token is appended to the pattern and rendered, and it becomes the field's single
    // token object.
    EXPECT_EQ(owner.pattern, QStringLiteral("IMG_{BasicCounter capture\u001e4}"));
    EXPECT_EQ(pool->previewLabel()->text(), "IMG_0007");
    ASSERT_EQ(field->objectPositions().size(), 1);
    // The entry keeps its token.
    EXPECT_EQ(entry->objectValue().size(), 1u);
}

// Data offering no plain text is refused at drag enter. A drop sent anyway must leave the pattern
// untouched.
TEST_F(TokenPoolTest, DataWithoutPlainTextIsNotDropped) {
    auto pool = makePool(QStringLiteral("IMG_"), sessionTypes);
    QMimeData data;
    data.setData(QStringLiteral("application/x-other"), QByteArray("x"));
    TokenField* field = pool->tokenField();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field->viewport(), &drop);
    EXPECT_EQ(owner.pattern, "IMG_");
}

TEST_F(TokenPoolTest, CopyingAnEntryAndPastingItIntoTheField) {
    auto pool = makePool({}, sessionTypes);
    // Index 1 is the first Shot entry, since the entries sort as BasicCounter, Shot, Shot.
    StaticToken* entry = pool->entryTokens().at(1);
    QTest::mouseClick(entry->viewport(), Qt::LeftButton, {}, entry->objectRect(0).center().toPoint());
    QTest::keyClick(entry, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C on the entry puts its encoded text on the clipboard, and Ctrl+V in the field turns
    // that text back into a token.
    QTest::keyClick(pool->tokenField(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "{Shot shotName}");
    EXPECT_EQ(pool->previewLabel()->text(), "Beach");
}

// The pool sits between a line edit and a button, so Tab order can be checked both into and out of
// it. The layout takes ownership of the new widgets.
TEST_F(TokenPoolTest, OneTabStopAndOneSelectionForTheWholePool) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    owner.pattern = QStringLiteral("IMG_");
    auto* pool = new TokenPool(owner.binding(), context, sessionTypes, manager);
    auto* after = new QPushButton(QStringLiteral("Done"));
    layout->addWidget(before);
    layout->addWidget(pool);
    layout->addWidget(after);
    window.resize(500, 400);
    window.show();
    window.activateWindow();
    // Keyboard focus and Tab handling need an active window, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);

    // Tab goes line edit, field, entry list, button: the pool's entries are one stop.
    QList<QWidget*> stops;
    // Three Tabs from the line edit must visit the field, the entry list and then the button.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    EXPECT_EQ(stops, (QList<QWidget*>{pool->tokenField(), pool->entryList(), after}));
    // No entry takes focus on its own, so the list is the single stop for all of them.
    for (StaticToken* entry : pool->entryTokens()) {
        EXPECT_EQ(entry->focusPolicy(), Qt::NoFocus);
    }

    // Collects every entry that currently shows a selection. Each check expects exactly one.
    const auto selected = [&] {
        QList<StaticToken*> tokens;
        for (StaticToken* entry : pool->entryTokens()) {
            if (entry->textCursor().hasSelection()) {
                tokens << entry;
            }
        }
        return tokens;
    };
    const QList<StaticToken*> entries = pool->entryTokens();
    ASSERT_EQ(entries.size(), 3);
    // Coming back into the list selects its first entry; the arrow keys move the one selection.
    QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), pool->entryList());
    EXPECT_EQ(selected(), QList<StaticToken*>{entries[0]});
    // The selection is drawn in the active colours because the list holding the focus counts as
    // the entry having it.
    EXPECT_EQ(entries[0]->selectionColorGroup(), QPalette::Active);
    QTest::keyClick(pool->entryList(), Qt::Key_Down);
    EXPECT_EQ(selected(), QList<StaticToken*>{entries[1]});
    // A press on another entry moves it there, and keeps the focus on the list.
    QTest::mouseClick(entries[2]->viewport(), Qt::LeftButton, {},
                      entries[2]->objectRect(0).center().toPoint());
    EXPECT_EQ(selected(), QList<StaticToken*>{entries[2]});
    EXPECT_EQ(QApplication::focusWidget(), pool->entryList());
    // Ctrl+C copies the selected entry's pattern text.
    QTest::keyClick(pool->entryList(), Qt::Key_Up);
    QTest::keyClick(pool->entryList(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("{Shot shotName}"));
}

// The owner's pattern is changed behind the pool's back. Only refresh makes the pool re-read it,
// rebuilding the field with one token and updating the preview.
TEST_F(TokenPoolTest, RefreshShowsTheOwnersChanges) {
    auto pool = makePool(QStringLiteral("a"), sessionTypes);
    owner.pattern = QStringLiteral("{Shot shotName}");
    pool->refresh();
    EXPECT_EQ(pool->previewLabel()->text(), "Beach");
    EXPECT_EQ(pool->tokenField()->objectPositions().size(), 1);
}

} // namespace
