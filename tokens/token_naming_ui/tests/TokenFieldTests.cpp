/*
 * Drives shown TokenFields with key, mouse, clipboard and menu events and checks what reaches the
 * binding. Most tests use makeField, whose PatternOwner keeps the pattern as encoded text, so each
 * check of owner.pattern shows exactly what the change flow wrote. A few tests bind a plain list
 * with TokensBinding::of so the elements can be read directly. Helpers collect the log messages of
 * one category, find a menu action by title, list each element's title through the coordinator,
 * and open a token's menu by clicking its indicator. SetUp clears the clipboard so that no test
 * sees another test's copy.
 */
#include "TestTokens.h"
#include "foundation/color/Contrast.h"
#include "platform/log/LogCapture.h"
#include "tokens/token_naming/ComputerName.h"
#include "tokens/token_naming/Counter.h"
#include "tokens/token_naming_ui/MenuItem.h"
#include "tokens/token_naming_ui/TokenField.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace Quillmark;
using namespace QuillmarkUI;
using namespace QuillmarkUITest;

// The encoded four-digit and six-digit counters as the manager writes them. The menu tests compare
// owner.pattern with these.
const QString counter4 = QStringLiteral("{BasicCounter capture\u001e4}");
const QString counter6 = QStringLiteral("{BasicCounter capture\u001e6}");

// Keeps only the messages logged under the given category, in the order they were captured.
QStringList messages(const Platform::LogCapture& capture, const QString& category) {
    QStringList result;
    for (const Platform::LogEntry& entry : capture.entries()) {
        if (entry.category == category) {
            result << entry.message;
        }
    }
    return result;
}

QStringList actionTitles(const QMenu& menu) {
    QStringList titles;
    for (const QAction* action : menu.actions()) {
        titles << action->text();
    }
    return titles;
}

// Returns the first action with exactly this text, or nullptr, so a missing title shows up as a
// null dereference in the caller.
QAction* actionTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

class TokenFieldTest : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }

    // The field is sized to its own height hint, shown, and has its events processed, so
    // objectRect and menuIndicatorRect return laid-out positions.
    std::unique_ptr<TokenField> makeField(const QString& pattern) {
        owner.pattern = pattern;
        auto field = std::make_unique<TokenField>(owner.binding(), BezelStyle::squareBezel,
                                                  TokenStyle::rounded, manager);
        field->resize(400, field->sizeHint().height());
        field->show();
        QApplication::processEvents();
        return field;
    }

    // Each element's title as the field shows it.
    QStringList titles(const TokenField& field) const {
        QStringList result;
        for (const PatternItem& item : field.objectValue()) {
            result << field.coordinator().displayString(item).value_or(QStringLiteral("<none>"));
        }
        return result;
    }

    // The check fails the test when the token has no indicator. The click lands on the indicator's
    // centre, and the field's openMenu is returned, or null if no menu opened.
    QMenu* openMenuAt(TokenField& field, int position) {
        const QRectF indicator = field.menuIndicatorRect(position);
        EXPECT_FALSE(indicator.isEmpty());
        QTest::mouseClick(field.viewport(), Qt::LeftButton, {}, indicator.center().toPoint());
        return field.openMenu();
    }

    // manager is declared before owner because owner holds a reference to it.
    TokenManager manager{withShotToken(), false};
    PatternOwner owner{manager, {}};
};

// Typing a whole token's text and pressing Return gives one bubble. The last TokenField log line
// reports that one token was written.
TEST_F(TokenFieldTest, TypingTokenTextMakesOneBubble) {
    auto field = makeField({});
    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    QTest::keyClicks(field.get(), QStringLiteral("{Shot shotName}"));
    QTest::keyClick(field.get(), Qt::Key_Return);

    EXPECT_EQ(owner.pattern, "{Shot shotName}");
    ASSERT_EQ(field->objectPositions().size(), 1);
    EXPECT_EQ(titles(*field), QStringList{"Shot Name"});
    const PatternItems items = field->objectValue();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(items[0].tokenAs<ShotToken>(), nullptr);
    EXPECT_EQ(messages(capture, "TokenField").last(), "Updating 1 tokens");
}

// With a list binding, items changes after every key: while the token is being typed it is a text
// piece, and Enter turns it into the nickname shot token.
TEST_F(TokenFieldTest, TheTypedTextStaysTextUntilTheElementEnds) {
    PatternItems items;
    TokenField field(TokensBinding::of(items), BezelStyle::squareBezel, TokenStyle::rounded, manager);
    QTest::keyClicks(&field, QStringLiteral("{Shot shotNickname}"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].isText());
    EXPECT_TRUE(field.hasEditingText());

    QTest::keyClick(&field, Qt::Key_Enter);
    EXPECT_FALSE(field.hasEditingText());
    ASSERT_EQ(items.size(), 1u);
    ASSERT_NE(items[0].tokenAs<ShotToken>(), nullptr);
    EXPECT_EQ(items[0].tokenAs<ShotToken>()->property, ShotProperty::nickname);

    // Text typed next is a run of its own.
    QTest::keyClicks(&field, QStringLiteral("_end"));
    // The text typed after the token becomes a second text piece, so the encoding is the token
    // followed by _end.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(manager.encode(items), "{Shot shotNickname}_end");
}

// Return with no element being typed is not accepted, so it passes on to the window, and the
// pattern is left as it was.
TEST_F(TokenFieldTest, ReturnWithNothingTypedIsLeftToTheWindow) {
    auto field = makeField(QStringLiteral("a"));
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(owner.pattern, "a");
}

// An unknown prefix stays one text piece with its braces and gives no bubble, and the decoder logs
// the unknown prefix under TokenManagerDecoding.
TEST_F(TokenFieldTest, TypingUnknownPrefixKeepsTheTextWithItsBraces) {
    auto field = makeField({});
    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    QTest::keyClicks(field.get(), QStringLiteral("{Nope x}"));
    QTest::keyClick(field.get(), Qt::Key_Return);

    EXPECT_EQ(owner.pattern, "{Nope x}");
    EXPECT_TRUE(field->objectPositions().isEmpty());
    const PatternItems items = field->objectValue();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].isText());
    EXPECT_EQ(items[0].text(), "{Nope x}");
    EXPECT_TRUE(messages(capture, "TokenManagerDecoding")
                    .contains("No token is registered with the prefix `<private>`"));
}

// Four letters give four "Updating 1 tokens" lines, and the run is one text piece throughout.
TEST_F(TokenFieldTest, TypingTextWithoutBracesGivesOneTextPiece) {
    auto field = makeField({});
    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    QTest::keyClicks(field.get(), QStringLiteral("IMG_"));

    EXPECT_EQ(owner.pattern, "IMG_");
    const PatternItems items = field->objectValue();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text(), "IMG_");
    // The change flow writes after every key.
    EXPECT_EQ(messages(capture, "TokenField").count("Updating 1 tokens"), 4);
}

// The text before and after the typed token is dropped and only the token is kept, as
// representedObject does for mixed text.
TEST_F(TokenFieldTest, ARunOfTextTokenAndTextKeepsOnlyTheToken) {
    auto field = makeField({});
    QTest::keyClicks(field.get(), QStringLiteral("a{Shot shotName}b"));
    QTest::keyClick(field.get(), Qt::Key_Return);
    EXPECT_EQ(owner.pattern, "{Shot shotName}");
    EXPECT_EQ(titles(*field), QStringList{"Shot Name"});
}

// The comma ends the element being typed, and the earlier IMG_ piece stays ahead of the new
// counter. The typed parameters are separated by spaces, yet the result still encodes as counter4.
TEST_F(TokenFieldTest, TypingAfterExistingTextKeepsThatText) {
    auto field = makeField(QStringLiteral("IMG_"));
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field.get(), QStringLiteral("{BasicCounter capture 4}"));
    QTest::keyClicks(field.get(), QStringLiteral(","));

    EXPECT_EQ(owner.pattern, "IMG_" + counter4);
    EXPECT_EQ(titles(*field), (QStringList{"IMG_", "4 Digit Counter"}));
    // The comma ended the element and was not typed.
    EXPECT_FALSE(field->toPlainText().contains(u','));
}

// Moving focus to another widget ends the element being typed, just as Return does, and the result
// is written to the owner.
TEST_F(TokenFieldTest, FocusLeavingTheFieldEndsTheElement) {
    QWidget window;
    owner.pattern.clear();
    auto* field =
        new TokenField(owner.binding(), BezelStyle::squareBezel, TokenStyle::rounded, manager, &window);
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    // The window is made active so that the focus changes below really move focus and send the
    // field its focus-out.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("{Shot shotNickname}"));
    EXPECT_TRUE(field->hasEditingText());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(field->hasEditingText());
    EXPECT_EQ(titles(*field), QStringList{"Shot Nickname"});
    EXPECT_EQ(owner.pattern, "{Shot shotNickname}");
}

// The pasted pattern is decoded into two tokens and two text pieces and added after A, so the
// owner's text is A followed by the pasted text unchanged.
TEST_F(TokenFieldTest, PastingAWholePatternInsertsItsTokensAndTexts) {
    auto field = makeField(QStringLiteral("A"));
    field->moveCursor(QTextCursor::End);
    const QString pasted = "{Shot shotName}_" + counter4 + "-x";
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(owner.pattern, "A" + pasted);
    EXPECT_EQ(titles(*field), (QStringList{"A", "Shot Name", "_", "4 Digit Counter", "-x"}));
}

TEST_F(TokenFieldTest, PastingPlainTextInsertsOneTextPiece) {
    auto field = makeField({});
    QGuiApplication::clipboard()->setText(QStringLiteral("Beach day"));
    QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);
    const PatternItems items = field->objectValue();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text(), "Beach day");
    EXPECT_EQ(owner.pattern, "Beach day");
}

// Only text/plain is read, so data in another format pastes nothing and the single keep piece
// stays.
TEST_F(TokenFieldTest, DataWithoutPlainTextInsertsNothing) {
    auto field = makeField(QStringLiteral("keep"));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/x-other"), QByteArray("{Shot shotName}"));
    // The clipboard takes ownership of the data passed to setMimeData, so the test does not delete
    // it.
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "keep");
    EXPECT_EQ(field->objectValue().size(), 1u);
}

// The document holds the shot at 0, the underscore at 1 and the counter at 2. Select all copies
// the exact pattern, and the range from 1 to 3 covers just the underscore and the counter.
TEST_F(TokenFieldTest, CopyingASelectionPutsItsExactPatternTextOnTheClipboard) {
    const QString pattern = "{Shot shotName}_" + counter4;
    auto field = makeField(pattern);

    QTest::keyClick(field.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field.get(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->formats(), QStringList{"text/plain"});
    EXPECT_EQ(copied->text(), pattern);

    // Only the text piece and the counter.
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
    QTest::keyClick(field.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "_" + counter4);
}

// A copy from a shown field pasted into another field bound to a plain list gives three elements:
// the shot token, the text piece "-" and a four-digit counter.
TEST_F(TokenFieldTest, TokensCopiedFromOneFieldPasteIntoAnother) {
    auto source = makeField("{Shot shotName}-" + counter4);
    source->selectAll();
    ASSERT_TRUE(source->copySelection());

    PatternItems second;
    TokenField target(TokensBinding::of(second), BezelStyle::roundedBezel, TokenStyle::rounded, manager);
    QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NE(second[0].tokenAs<ShotToken>(), nullptr);
    EXPECT_EQ(second[1].text(), "-");
    ASSERT_NE(second[2].tokenAs<Tokens::Counter>(), nullptr);
    EXPECT_EQ(second[2].tokenAs<Tokens::Counter>()->digits(), 4);
    EXPECT_EQ(manager.encode(second), "{Shot shotName}-" + counter4);
}

// The range from 1 to 2 is the shot bubble's single character. Cutting it removes the token and
// puts its pattern text on the clipboard.
TEST_F(TokenFieldTest, CuttingRemovesTheSelectionAndCopiesIt) {
    auto field = makeField("a{Shot shotName}b");
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
    QTest::keyClick(field.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "{Shot shotName}");
    EXPECT_EQ(owner.pattern, "ab");
}

// The positions are a at 0, the shot at 1 and the counter at 2. The shot has no indicator, while
// the counter's menu offers one to six digits. Choosing six writes all three elements at once,
// logged in one line.
TEST_F(TokenFieldTest, ChoosingAMenuItemAtPositionTwoChangesThatToken) {
    auto field = makeField("a{Shot shotName}" + counter4);
    const QList<int> bubbles = field->objectPositions();
    ASSERT_EQ(bubbles.size(), 2);
    // The shot token has no menu; the counter has.
    EXPECT_TRUE(field->menuIndicatorRect(bubbles[0]).isEmpty());
    QMenu* menu = openMenuAt(*field, bubbles[1]);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(actionTitles(*menu),
              (QStringList{"1 Digits", "2 Digits", "3 Digits", "4 Digits", "5 Digits", "6 Digits"}));

    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    actionTitled(*menu, "6 Digits")->trigger();
    EXPECT_EQ(owner.pattern, "a{Shot shotName}" + counter6);
    EXPECT_EQ(messages(capture, "TokenField"), QStringList{"Updating 3 tokens"});
    EXPECT_EQ(titles(*field), (QStringList{"a", "Shot Name", "6 Digit Counter"}));

    // The choice is one step of the field's undo history.
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field.get(), QStringLiteral("z"));
    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "a{Shot shotName}" + counter6);
    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "a{Shot shotName}" + counter4);
    EXPECT_EQ(titles(*field), (QStringList{"a", "Shot Name", "4 Digit Counter"}));
}

// The menu was made for position 2, but after the refresh the owner's list holds only x. That
// stale choice and the hand-made positions -1, 1 and 7 change nothing and log no info or error
// line.
TEST_F(TokenFieldTest, AMenuPositionOutOfRangeChangesNothing) {
    auto field = makeField("a{Shot shotName}" + counter4);
    QMenu* menu = openMenuAt(*field, field->objectPositions().at(1));
    ASSERT_NE(menu, nullptr);
    // The owner's list has become shorter since the menu was made.
    owner.pattern = QStringLiteral("x");
    field->refresh();

    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    actionTitled(*menu, "6 Digits")->trigger();
    for (const qint64 position : {qint64(-1), qint64(1), qint64(7)}) {
        const auto item =
            makeMenuItem("6 Digits", QVariant::fromValue(MenuToken(position, "6 Digits", qint64(6))));
        field->coordinator().menuAction(*item);
    }
    EXPECT_EQ(owner.pattern, "x");
    EXPECT_EQ(titles(*field), QStringList{"x"});
    for (const Platform::LogEntry& entry : capture.entries()) {
        EXPECT_NE(entry.level, Platform::LogLevel::Info) << entry.message.toStdString();
        EXPECT_NE(entry.level, Platform::LogLevel::Error) << entry.message.toStdString();
    }
}

// Position 0 is the text piece a. The choice is refused with a TokenField log line, and the
// pattern keeps counter4.
TEST_F(TokenFieldTest, AMenuChoiceForATextPieceIsRefused) {
    auto field = makeField("a{Shot shotName}" + counter4);
    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    const auto item = makeMenuItem("6 Digits", QVariant::fromValue(MenuToken(0, "6 Digits", qint64(6))));
    field->coordinator().menuAction(*item);
    EXPECT_EQ(owner.pattern, "a{Shot shotName}" + counter4);
    EXPECT_EQ(messages(capture, "TokenField"), QStringList{"Who put a <private> in the token field?"});
}

// A string value and an empty variant carry no MenuToken, so menuAction returns without writing or
// logging anything.
TEST_F(TokenFieldTest, AMenuItemWithoutAMenuTokenDoesNothing) {
    auto field = makeField(counter4);
    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    const auto foreign = makeMenuItem("6 Digits", QVariant(QStringLiteral("6")));
    field->coordinator().menuAction(*foreign);
    const auto empty = makeMenuItem("6 Digits", QVariant());
    field->coordinator().menuAction(*empty);
    EXPECT_EQ(owner.pattern, counter4);
    EXPECT_TRUE(capture.entries().empty());
}

// A string value cannot set the counter's digits. applyMenuToken logs under TokenUI, and the
// unchanged token is still written back, which gives one "Updating 3 tokens" line and the same
// pattern.
TEST_F(TokenFieldTest, AMenuValueOfTheWrongTypeWritesTheTokenBackUnchanged) {
    auto field = makeField("a{Shot shotName}" + counter4);
    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    const auto item =
        makeMenuItem("six", QVariant::fromValue(MenuToken(2, "six", QVariant(QStringLiteral("6")))));
    field->coordinator().menuAction(*item);
    EXPECT_EQ(owner.pattern, "a{Shot shotName}" + counter4);
    EXPECT_EQ(messages(capture, "TokenUI"),
              QStringList{"MenuToken value <private> is not of expected type <private>"});
    EXPECT_EQ(messages(capture, "TokenField"), QStringList{"Updating 3 tokens"});
}

// Position 2 is just after the shot bubble at 1, so Backspace removes the whole token and leaves
// the single piece ab. Undo restores it, and Delete from position 1 removes it again.
TEST_F(TokenFieldTest, DeletingABubbleRemovesTheWholeTokenAndUndoBringsItBack) {
    auto field = makeField("a{Shot shotName}b");
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(2);
    field->setTextCursor(cursor);
    QTest::keyClick(field.get(), Qt::Key_Backspace);
    EXPECT_EQ(owner.pattern, "ab");
    EXPECT_EQ(titles(*field), QStringList{"ab"});

    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "a{Shot shotName}b");
    EXPECT_EQ(titles(*field), (QStringList{"a", "Shot Name", "b"}));

    // Forward delete from before the bubble.
    cursor = field->textCursor();
    cursor.setPosition(1);
    field->setTextCursor(cursor);
    QTest::keyClick(field.get(), Qt::Key_Delete);
    EXPECT_EQ(owner.pattern, "ab");
}

TEST_F(TokenFieldTest, UndoRightAfterATypedTokenTakesItBackAndKeepsTheHistory) {
    auto field = makeField(QStringLiteral("IMG"));
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field.get(), QStringLiteral("_"));
    // Each Return ends an element: first the typed _ joins IMG as IMG_, then the typed token
    // becomes a bubble.
    QTest::keyClick(field.get(), Qt::Key_Return);
    QTest::keyClicks(field.get(), QStringLiteral("{Shot shotName}"));
    QTest::keyClick(field.get(), Qt::Key_Return);
    ASSERT_EQ(owner.pattern, "IMG_{Shot shotName}");
    ASSERT_EQ(titles(*field), (QStringList{"IMG_", "Shot Name"}));

    // The typed token goes as a whole, typing and all.
    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "IMG_");
    EXPECT_EQ(titles(*field), QStringList{"IMG_"});
    // The write-back left the history alone: the earlier typing undoes too, and redo returns both.
    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "IMG");
    // Two redos bring back first the underscore and then the token, with titles as before the
    // undos.
    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(owner.pattern, "IMG_{Shot shotName}");
    EXPECT_EQ(titles(*field), (QStringList{"IMG_", "Shot Name"}));
}

// The Delete at the start happens while the token at the end is still being typed, and Return ends
// the token afterwards. The first undo leaves the pattern as it is, the second brings back a, and
// the third removes the token.
TEST_F(TokenFieldTest, UndoingATokenMadeAfterOtherEditsKeepsTheHistory) {
    auto field = makeField(QStringLiteral("ab"));
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field.get(), QStringLiteral("{Shot shotName}"));
    // An edit elsewhere between the typing and its end.
    field->moveCursor(QTextCursor::Start);
    QTest::keyClick(field.get(), Qt::Key_Delete);
    QTest::keyClick(field.get(), Qt::Key_Return);
    ASSERT_EQ(owner.pattern, "b{Shot shotName}");

    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "b{Shot shotName}");
    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "ab{Shot shotName}");
    QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "ab");
}

TEST_F(TokenFieldTest, TheKeyboardOpensTheMenuOfTheTokenAtTheCursor) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Menu, Shift+F10 and Alt+Down each open the menu of the counter at the end of the field, with
    // 1 Digits active. Down and Return then choose two digits.
    for (const Key key : {Key{Qt::Key_Menu, Qt::NoModifier}, Key{Qt::Key_F10, Qt::ShiftModifier},
                          Key{Qt::Key_Down, Qt::AltModifier}}) {
        auto field = makeField("a{Shot shotName}" + counter4);
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field.get(), key.key, key.modifiers);
        QMenu* menu = field->openMenu();
        ASSERT_NE(menu, nullptr) << key.key;
        EXPECT_TRUE(menu->isVisible());
        ASSERT_NE(menu->activeAction(), nullptr);
        EXPECT_EQ(menu->activeAction()->text(), "1 Digits");
        // The menu is used from the keyboard too: down to "2 Digits" and Return.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_EQ(owner.pattern, "a{Shot shotName}{BasicCounter capture\u001e2}") << key.key;

        // A token without a menu opens none, and the key goes on as usual.
        QTextCursor cursor = field->textCursor();
        // At position 2 the cursor is next to the shot token, which has no menu, so the same key
        // leaves no menu visible.
        cursor.setPosition(2);
        field->setTextCursor(cursor);
        QTest::keyClick(field.get(), key.key, key.modifiers);
        EXPECT_TRUE(!field->openMenu() || !field->openMenu()->isVisible()) << key.key;
    }
}

TEST_F(TokenFieldTest, LooksLikeALineEditAndShowsTheStartOutOfFocus) {
    // The long pattern overflows a field 160 pixels wide. Out of focus, the scroll bar sits at its
    // minimum, and the height matches a QLineEdit's with a fixed vertical policy.
    auto field = makeField("IMG_{Shot shotName}_{Shot shotName}_{Shot shotName}_{Shot shotName}_" + counter4);
    field->resize(160, field->sizeHint().height());
    field->clearFocus();
    QApplication::processEvents();
    ASSERT_FALSE(field->hasFocus());
    QLineEdit lineEdit;
    EXPECT_EQ(field->sizeHint().height(), lineEdit.sizeHint().height());
    EXPECT_EQ(field->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QScrollBar* scroll = field->horizontalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    EXPECT_EQ(scroll->value(), scroll->minimum());

    // Tabbing in continues at the end; leaving shows the start again.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field.get(), &in);
    // characterCount includes the document's final paragraph separator, so one less is the end
    // position after the last element.
    EXPECT_EQ(field->textCursor().position(), field->document()->characterCount() - 1);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field.get(), &out);
    EXPECT_EQ(scroll->value(), scroll->minimum());
    // A new value read from the owner shows its start too.
    owner.pattern += QStringLiteral("_end");
    field->refresh();
    EXPECT_EQ(scroll->value(), scroll->minimum());
}

// The test runs with a standard palette and a dark one. The fill is sampled 6 pixels inside the
// pill's left edge at mid height. It must be within 3 summed RGB steps of readableColor of the
// highlight against the selected-text colour, and reach readableContrast against that text.
TEST_F(TokenFieldTest, ASelectedBubbleIsAPillInTheSelectionColourWithReadableText) {
    QPalette light = QApplication::style()->standardPalette();
    QPalette dark = light;
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd6));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    for (const QPalette& palette : {light, dark}) {
        auto field = makeField("a{Shot shotName}b");
        field->setPalette(palette);
        const int bubble = field->objectPositions().at(0);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(bubble);
        cursor.setPosition(bubble + 1, QTextCursor::KeepAnchor);
        field->setTextCursor(cursor);
        const QRectF rect = field->objectRect(bubble);
        const QImage image = field->viewport()->grab().toImage();
        // Inside the pill, left of its title: the pill's own fill, with nothing laid over it.
        const QColor fill(image.pixel(int(rect.left()) + 6, int(rect.center().y())));
        const QPalette::ColorGroup group = field->selectionColorGroup();
        const QColor text = palette.color(group, QPalette::HighlightedText);
        const QColor expected = TessColor::readableColor(palette.color(group, QPalette::Highlight), text);
        EXPECT_LE(std::abs(fill.red() - expected.red()) + std::abs(fill.green() - expected.green()) +
                      std::abs(fill.blue() - expected.blue()),
                  3)
            << fill.name().toStdString() << " " << expected.name().toStdString();
        EXPECT_GE(TessColor::contrastRatio(fill, text), TessColor::readableContrast);
        // The title is drawn in the selected-text colour.
        bool titleInk = false;
        // Scans the row through the pill's centre for any pixel exactly in the selected-text
        // colour.
        for (int x = int(rect.left()); x < int(rect.right()); ++x) {
            titleInk = titleInk || QColor(image.pixel(x, int(rect.center().y()))) == text;
        }
        EXPECT_TRUE(titleInk);
    }
}

// From position 1, Right lands on 2, past the bubble in one step, and Shift+Left selects just the
// bubble's object replacement character.
TEST_F(TokenFieldTest, TheCursorStepsOverABubbleInOneMove) {
    auto field = makeField("a{Shot shotName}b");
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(1);
    field->setTextCursor(cursor);
    QTest::keyClick(field.get(), Qt::Key_Right);
    EXPECT_EQ(field->textCursor().position(), 2);
    QTest::keyClick(field.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(field->textCursor().selectedText(), QString(QChar::ObjectReplacementCharacter));
}

TEST_F(TokenFieldTest, TokensWithoutMenuAndTextShowNoMenu) {
    // Neither ComputerName nor the shot token has a menu, so neither shows an indicator, and a
    // context-menu event on either opens nothing.
    auto field = makeField("a{ComputerName}{Shot shotName}");
    for (const int position : field->objectPositions()) {
        EXPECT_TRUE(field->menuIndicatorRect(position).isEmpty());
        const QPoint centre = field->objectRect(position).center().toPoint();
        QContextMenuEvent event(QContextMenuEvent::Mouse, centre, field->viewport()->mapToGlobal(centre));
        QApplication::sendEvent(field->viewport(), &event);
        EXPECT_EQ(field->openMenu(), nullptr);
    }
    const PatternItem text(QStringLiteral("a"));
    EXPECT_FALSE(field->coordinator().hasMenu(text));
    EXPECT_EQ(field->coordinator().menu(text), nullptr);
}

// An empty pattern gives no elements and no text, yet typing and pasting both still append to the
// owner's pattern.
TEST_F(TokenFieldTest, AnEmptyListShowsAnEmptyFieldThatStillTakesInput) {
    auto field = makeField({});
    EXPECT_TRUE(field->objectValue().empty());
    EXPECT_TRUE(field->toPlainText().isEmpty());
    QTest::keyClicks(field.get(), QStringLiteral("x"));
    EXPECT_EQ(owner.pattern, "x");
    QGuiApplication::clipboard()->setText(QStringLiteral("{Shot shotName}"));
    QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(owner.pattern, "x{Shot shotName}");
}

TEST_F(TokenFieldTest, RefreshShowsTheOwnersNewList) {
    auto field = makeField(QStringLiteral("old"));
    owner.pattern = "new_" + counter4;
    field->refresh();
    EXPECT_EQ(titles(*field), (QStringList{"new_", "4 Digit Counter"}));
}

// The counter typed third gets id 2, its position among a, the shot and the counter in the owner's
// list. That is why its menu choice changes that element.
TEST_F(TokenFieldTest, TokensTypedInGetTheirPositionsFromTheOwner) {
    auto field = makeField(QStringLiteral("a{Shot shotName}"));
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field.get(), QStringLiteral("{BasicCounter capture 4}"));
    QTest::keyClick(field.get(), Qt::Key_Return);
    const QList<int> bubbles = field->objectPositions();
    ASSERT_EQ(bubbles.size(), 2);
    EXPECT_EQ(field->objectAt(bubbles[1])->token()->id(), 2);

    // So its menu changes the right token.
    QMenu* menu = openMenuAt(*field, bubbles[1]);
    ASSERT_NE(menu, nullptr);
    actionTitled(*menu, "6 Digits")->trigger();
    EXPECT_EQ(owner.pattern, "a{Shot shotName}" + counter6);
}

// A press selects the bubble's one character. The offscreen drag ends without a drop, so the
// pattern stays as it was. The selection's mime data holds the shot token's text, and a double
// click leaves the elements as they were.
TEST_F(TokenFieldTest, PressingABubbleSelectsItAndDraggingCarriesItsPatternText) {
    auto field = makeField("a{Shot shotName}" + counter4);
    const int shot = field->objectPositions().at(0);
    const QPoint centre = field->objectRect(shot).center().toPoint();
    QTest::mousePress(field->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(field->textCursor().selectionStart(), shot);
    EXPECT_EQ(field->textCursor().selectionEnd(), shot + 1);
    // The offscreen platform ends the drag at once without a drop: nothing moves.
    QTest::mouseMove(field->viewport(), centre + QPoint(QApplication::startDragDistance() + 10, 0));
    QTest::mouseRelease(field->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(owner.pattern, "a{Shot shotName}" + counter4);
    const std::unique_ptr<QMimeData> dragged = field->selectionMimeData();
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->text(), "{Shot shotName}");

    // A double click does not open a token for editing.
    QTest::mouseDClick(field->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(titles(*field), (QStringList{"a", "Shot Name", "4 Digit Counter"}));
}

TEST_F(TokenFieldTest, ADisabledFieldTakesNoInput) {
    QWidget container;
    owner.pattern = QStringLiteral("keep");
    auto* field =
        new TokenField(owner.binding(), BezelStyle::squareBezel, TokenStyle::rounded, manager, &container);
    // Disabling the parent disables the field too, and typed keys do not reach the binding.
    container.setEnabled(false);
    EXPECT_FALSE(field->isEnabled());
    QTest::keyClicks(field, QStringLiteral("abc"));
    EXPECT_EQ(owner.pattern, "keep");
}

// The bezel and token styles given to the constructor are kept, and the field expands
// horizontally.
TEST_F(TokenFieldTest, StylesAreKept) {
    auto field = makeField({});
    EXPECT_EQ(field->bezelStyle(), BezelStyle::squareBezel);
    EXPECT_EQ(field->tokenStyle(), TokenStyle::rounded);
    EXPECT_EQ(field->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

} // namespace
