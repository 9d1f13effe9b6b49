/*
 * Tests the coordinators of TokenField and StaticToken, and applyMenuToken. The checks cover how
 * elements are titled and styled, how typed text turns into a token, how pattern text goes into
 * and out of mime data, which elements offer menus and what their actions carry, and how a menu
 * choice changes a token. CoordinatorTest gives each test a field bound to a local list and a
 * counter StaticToken, both over a manager with the shot token added. StaticTokenTest checks that
 * the static control refuses edits and menus but still copies its token.
 */
#include "TestTokens.h"
#include "platform/log/LogCapture.h"
#include "tokens/token_naming/ComputerName.h"
#include "tokens/token_naming/Counter.h"
#include "tokens/token_naming/CurrentDate.h"
#include "tokens/token_naming/FixedString.h"
#include "tokens/token_naming/KeyName.h"
#include "tokens/token_naming/UserName.h"
#include "tokens/token_naming_ui/ApplyMenuToken.h"
#include "tokens/token_naming_ui/MenuItem.h"
#include "tokens/token_naming_ui/StaticToken.h"
#include "tokens/token_naming_ui/TokenField.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace Quillmark;
using namespace QuillmarkUI;
using namespace QuillmarkUITest;

// The members must stay in this order: manager and items are declared before field and
// staticToken, which take them by reference in their initialisers.
class CoordinatorTest : public ::testing::Test {
protected:
    TokenManager manager{withShotToken(), false};
    PatternItems items;
    TokenField field{TokensBinding::of(items), BezelStyle::squareBezel, TokenStyle::rounded, manager};
    StaticToken staticToken{AnyToken(Tokens::Counter(QStringLiteral("capture"), 4)), manager};
};

// One row of the element table. A nullopt display or editing value means the coordinator is
// expected to give none for that element.
struct ElementCase {
    const char* name;
    PatternItem item;
    std::optional<QString> display;
    std::optional<QString> editing;
    TokenStyle style;
};

TEST_F(CoordinatorTest, TitlesEditingTextsAndStylesOfElements) {
    // Only the shot token is rounded and has a title without editing text. A text piece is plain
    // and gives its own text for both strings. Fixed strings, key names and other values are plain
    // and give neither string.
    const std::vector<ElementCase> cases{
        {"token", PatternItem(ShotToken()), QStringLiteral("Shot Name"), std::nullopt, TokenStyle::rounded},
        {"text", PatternItem(QStringLiteral("IMG_")), QStringLiteral("IMG_"), QStringLiteral("IMG_"),
         TokenStyle::none},
        {"fixed string", PatternItem(Tokens::FixedString("x")), std::nullopt, std::nullopt, TokenStyle::none},
        {"key name", PatternItem(Tokens::KeyName("k")), std::nullopt, std::nullopt, TokenStyle::none},
        {"other value", PatternItem::fromValue(QVariant(5)), std::nullopt, std::nullopt, TokenStyle::none},
    };
    // Both coordinators run over the same table, so a change to one coordinator's titles or styles
    // must be matched in the other.
    for (const TokenCoordinator* coordinator :
         {static_cast<const TokenCoordinator*>(&field.coordinator()),
          static_cast<const TokenCoordinator*>(&staticToken.coordinator())}) {
        for (const ElementCase& element : cases) {
            SCOPED_TRACE(element.name);
            EXPECT_EQ(coordinator->displayString(element.item), element.display);
            EXPECT_EQ(coordinator->editingString(element.item), element.editing);
            EXPECT_EQ(coordinator->style(element.item), element.style);
        }
    }
}

// When the coordinator gives no title, the control makes one itself: {Fixed} for the fixed string
// and the value's text, 5, for the number. The fixed string also gets no menu.
TEST_F(CoordinatorTest, ControlFallsBackToItsOwnTitleForTokensWithoutOne) {
    items = {PatternItem(Tokens::FixedString("x")), PatternItem::fromValue(QVariant(5))};
    field.refresh();
    const QList<int> objects = field.objectPositions();
    ASSERT_EQ(objects.size(), 2);
    QTextCursor cursor(field.document());
    // A cursor's charFormat is the format of the character before it, so the cursor is placed one
    // past the object's position to read that object's format.
    cursor.setPosition(objects[0] + 1);
    const TokenControl::Appearance fixed = field.appearance(cursor.charFormat(), objects[0]);
    EXPECT_EQ(fixed.title, "{Fixed}");
    EXPECT_EQ(fixed.style, TokenStyle::none);
    EXPECT_FALSE(fixed.hasMenu);
    cursor.setPosition(objects[1] + 1);
    EXPECT_EQ(field.appearance(cursor.charFormat(), objects[1]).title, "5");
}

TEST_F(CoordinatorTest, TypedTextBecomesTheFirstTokenOrStaysText) {
    const TokenFieldCoordinator& coordinator = field.coordinator();
    // Only the first token of mixed text is taken: the nickname token, not the later shotName one,
    // and the surrounding x and y are dropped.
    const std::optional<PatternItem> token =
        coordinator.representedObject("x{Shot shotNickname}y{Shot shotName}");
    ASSERT_TRUE(token);
    ASSERT_NE(token->tokenAs<ShotToken>(), nullptr);
    EXPECT_EQ(token->tokenAs<ShotToken>()->property, ShotProperty::nickname);

    const std::optional<PatternItem> text = coordinator.representedObject("plain");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "plain");

    // An unknown prefix gives nullopt instead of falling back to a text piece.
    EXPECT_FALSE(coordinator.representedObject("{Nope}"));
    // A parameter that does not convert.
    EXPECT_FALSE(coordinator.representedObject("{BasicCounter capture four}"));
}

TEST_F(CoordinatorTest, PasteboardCarriesPatternText) {
    const PatternItems written{PatternItem(ShotToken()), PatternItem(QStringLiteral(" - ")),
                               PatternItem(Tokens::Counter(QStringLiteral("capture"), 3))};
    QMimeData data;
    // Exactly one format, text/plain, is written, and it holds the manager's encoding of the three
    // elements.
    ASSERT_TRUE(field.coordinator().writeToPasteboard(written, data));
    EXPECT_EQ(data.formats(), QStringList{"text/plain"});
    EXPECT_EQ(data.text(), manager.encode(written));
    EXPECT_EQ(data.text(), QStringLiteral("{Shot shotName} - {BasicCounter capture\u001e3}"));

    // Reading through the other coordinator decodes back to a list that encodes to the same text.
    const std::optional<PatternItems> read = staticToken.coordinator().readFromPasteboard(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(manager.encode(*read), data.text());

    QMimeData other;
    other.setData(QStringLiteral("application/octet-stream"), QByteArray("{Shot shotName}"));
    // Data without text/plain reads as nothing, even when another format holds pattern text.
    EXPECT_FALSE(field.coordinator().readFromPasteboard(other));
}

// UnwritableToken's write throws. The coordinator logs the error's message once at error level and
// leaves the mime data without any format.
TEST_F(CoordinatorTest, AFailedEncodingIsLoggedAndLeavesTheClipboardAlone) {
    QMimeData data;
    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    EXPECT_FALSE(field.coordinator().writeToPasteboard({PatternItem(UnwritableToken())}, data));
    EXPECT_TRUE(data.formats().isEmpty());
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0].level, Platform::LogLevel::Error);
    EXPECT_EQ(capture.entries()[0].message, "Cannot be written");

    // The clipboard is set beforehand so the check after the copy shows that the failed copy left
    // it unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    items = {PatternItem(QStringLiteral("a")), PatternItem(UnwritableToken())};
    field.refresh();
    field.selectAll();
    // The text piece a would encode on its own, but the unwritable token makes the whole selection
    // fail, so nothing is copied.
    EXPECT_FALSE(field.copySelection());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(CoordinatorTest, MenuItemsCarryTheMenuTokens) {
    Tokens::Counter counter(QStringLiteral("capture"), 4);
    // The id 2 is what each of the menu's tokens carries as its token, checked below for all six
    // actions.
    counter.setId(2);
    const PatternItem item(counter);
    ASSERT_TRUE(field.coordinator().hasMenu(item));
    const std::unique_ptr<QMenu> menu = field.coordinator().menu(item);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 6);
    for (int n = 1; n <= 6; ++n) {
        const QAction* action = menu->actions().at(n - 1);
        EXPECT_EQ(action->text(), QString::number(n) + " Digits");
        EXPECT_TRUE(action->shortcut().isEmpty());
        // The action's represented object must be a MenuToken whose value is the digit count n as
        // a qint64, from 1 to 6.
        const QVariant object = representedObject(*action);
        ASSERT_EQ(object.metaType(), QMetaType::fromType<MenuToken>());
        const auto& menuToken = *static_cast<const MenuToken*>(object.constData());
        EXPECT_EQ(menuToken.token, 2);
        EXPECT_EQ(menuToken.value, QVariant::fromValue(qint64(n)));
    }
}

// This is the same counter that has a menu in a field, but the static coordinator offers neither a
// menu nor a menu check.
TEST_F(CoordinatorTest, StaticTokenHasNoMenus) {
    const PatternItem item(Tokens::Counter(QStringLiteral("capture"), 4));
    EXPECT_FALSE(staticToken.coordinator().hasMenu(item));
    EXPECT_EQ(staticToken.coordinator().menu(item), nullptr);
}

// menu[1] is the second of the user name's two items. Applying it returns a new short-name token
// titled Username, and the original token stays full.
TEST(ApplyMenuToken, ShortNameChangesOnlyTheNameType) {
    const Tokens::UserName token;
    const std::vector<MenuToken> menu = token.menuItems();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[1].title, "Short Name");
    const AnyToken changed = applyMenuToken(token, menu[1]);
    ASSERT_NE(changed.as<Tokens::UserName>(), nullptr);
    EXPECT_EQ(changed.as<Tokens::UserName>()->fullName(), Tokens::UserName::NameType::short_);
    EXPECT_EQ(changed.as<Tokens::UserName>()->displayString(), "Username");
    EXPECT_EQ(token.fullName(), Tokens::UserName::NameType::full);
}

// The string value replaces the date format while the component stays month, and the title then
// shows the new format in parentheses.
TEST(ApplyMenuToken, ADateFormatChoiceRetitlesTheToken) {
    const Tokens::CurrentDate token(DateTokenComponents::month, QStringLiteral("MM"));
    const AnyToken changed = applyMenuToken(token, MenuToken(0, "MMMM", QVariant(QStringLiteral("MMMM"))));
    ASSERT_NE(changed.as<Tokens::CurrentDate>(), nullptr);
    EXPECT_EQ(changed.as<Tokens::CurrentDate>()->dateFormat(), "MMMM");
    EXPECT_EQ(changed.as<Tokens::CurrentDate>()->formatterType(), DateTokenComponents::month);
    EXPECT_EQ(changed.as<Tokens::CurrentDate>()->displayString(), "Current Month (MMMM)");
}

// The counter's digit choice expects a qint64, so a string value is logged once under TokenUI at
// error level. The token comes back with its 4 digits and its id 3 unchanged.
TEST(ApplyMenuToken, AValueOfAnotherTypeIsLoggedAndChangesNothing) {
    Tokens::Counter token(QStringLiteral("capture"), 4);
    token.setId(3);
    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    const AnyToken changed = applyMenuToken(token, MenuToken(3, "six", QVariant(QStringLiteral("6"))));
    ASSERT_NE(changed.as<Tokens::Counter>(), nullptr);
    EXPECT_EQ(changed.as<Tokens::Counter>()->digits(), 4);
    EXPECT_EQ(changed->id(), 3);
    const std::vector<Platform::LogEntry> entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].category, "TokenUI");
    EXPECT_EQ(entries[0].level, Platform::LogLevel::Error);
    EXPECT_EQ(entries[0].message, "MenuToken value <private> is not of expected type <private>");
}

// Whatever the menu token holds, a token without a menu comes back as the same type.
TEST(ApplyMenuToken, ATokenWithoutAMenuComesBackUnchanged) {
    const Tokens::ComputerName token;
    EXPECT_FALSE(token.hasMenu());
    const AnyToken changed = applyMenuToken(token, MenuToken(0, "x", QVariant::fromValue(NoMenuValue{})));
    EXPECT_NE(changed.as<Tokens::ComputerName>(), nullptr);
}

class StaticTokenTest : public ::testing::Test {
protected:
    TokenManager manager{withShotToken(), false};
};

TEST_F(StaticTokenTest, ShowsOneTokenAndRefusesEditing) {
    StaticToken token(AnyToken(Tokens::Counter(QStringLiteral("capture"), 4)), manager);
    token.show();
    QApplication::processEvents();
    ASSERT_EQ(token.objectPositions().size(), 1);
    // Typing, Backspace, Delete and a paste of a valid pattern all leave exactly the one counter,
    // encoded as it was at the start.
    QTest::keyClicks(&token, QStringLiteral("abc"));
    QTest::keyClick(&token, Qt::Key_Backspace);
    QTest::keyClick(&token, Qt::Key_Delete);
    QGuiApplication::clipboard()->setText(QStringLiteral("{Shot shotName}"));
    QTest::keyClick(&token, Qt::Key_V, Qt::ControlModifier);
    const PatternItems shown = token.objectValue();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(manager.encode(shown), QStringLiteral("{BasicCounter capture\u001e4}"));

    // A counter has a menu in a field, but never here.
    const int position = token.objectPositions().at(0);
    // The static control shows no menu indicator, and a context-menu event on the counter's centre
    // opens nothing.
    EXPECT_TRUE(token.menuIndicatorRect(position).isEmpty());
    const QPoint centre = token.objectRect(position).center().toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, token.viewport()->mapToGlobal(centre));
    QApplication::sendEvent(token.viewport(), &event);
    EXPECT_EQ(token.openMenu(), nullptr);
}

TEST_F(StaticTokenTest, APressTakesTheTokenForCopying) {
    StaticToken token(AnyToken(ShotToken(ShotProperty::nickname)), manager);
    token.show();
    QApplication::processEvents();
    // A click on the object at position 0 selects it, which is what lets Ctrl+C put its pattern
    // text on the clipboard.
    QTest::mouseClick(token.viewport(), Qt::LeftButton, {}, token.objectRect(0).center().toPoint());
    QTest::keyClick(&token, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "{Shot shotNickname}");
}

} // namespace
