/*
 * Tests the pool-and-menu layer that token types join through TokenUIOf. A type declaring only
 * pool tokens gets a pool id, no group and no menu. A menu choice yields a changed copy that keeps
 * the id, while the original stays as it was. Further cases check the counter, date, user and
 * computer name menus against their titles, check which default types take part, and check that
 * copies of AnyToken and PatternItem share no state.
 */
#include "TestTokens.h"
#include "tokens/token_naming/ComputerName.h"
#include "tokens/token_naming/Counter.h"
#include "tokens/token_naming/CurrentDate.h"
#include "tokens/token_naming/DefaultTokens.h"
#include "tokens/token_naming/EXIFDate.h"
#include "tokens/token_naming/FixedString.h"
#include "tokens/token_naming/KeyName.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming/UserName.h"

#include <gtest/gtest.h>

namespace {

using namespace Quillmark;
using namespace Quillmark::Tokens;
using namespace QuillmarkTest;

// A type that gives only its pool tokens and its title.
class Minimal final : public TokenOf<Minimal>, public TokenUIOf<Minimal> {
public:
    // Both names are "Minimal", so the default pool id checked below matches either one.
    static constexpr const char* tokenPrefix = "Minimal";
    static constexpr const char* typeName = "Minimal";
    static auto parameterFields() { return std::tuple{identityField(), field(u"label", &Minimal::label)}; }
    QString tokenValue(const TokenContext&) const override { return label; }
    QString displayString() const override { return QStringLiteral("Minimal"); }
    // A single pool token, so the type's pool size is 1 in DefaultsOfAMinimalType.
    static std::vector<Minimal> poolRepresentations() { return {Minimal()}; }

    QString label = "m";
};

// A type whose menu sets its label.
class Labelled final : public TokenOf<Labelled>, public TokenUIOf<Labelled, QString> {
public:
    // The second TokenUIOf argument makes QString this type's menu value type.
    static constexpr const char* tokenPrefix = "Labelled";
    static constexpr const char* typeName = "Labelled";
    static auto parameterFields() { return std::tuple{identityField(), field(u"label", &Labelled::label)}; }
    QString tokenValue(const TokenContext&) const override { return label; }
    QString displayString() const override { return label; }
    // No pool tokens: only the menu update is exercised.
    static std::vector<Labelled> poolRepresentations() { return {}; }

    QString label = "m";
    // Not among parameterFields; the menu update must leave it at "o".
    QString other = "o";
};

// Collects menu titles in order, so a whole menu compares against one QStringList.
QStringList titles(const std::vector<MenuToken>& items) {
    QStringList result;
    for (const MenuToken& item : items) {
        result << item.title;
    }
    return result;
}

TEST(TokenUI, DefaultsOfAMinimalType) {
    Minimal token;
    // A non-zero id, so the copy returned by the menu action can be seen to keep it.
    token.setId(5);
    const TokenUI& ui = token;
    EXPECT_EQ(ui.poolID(), "Minimal");
    EXPECT_FALSE(ui.poolGroup());
    EXPECT_FALSE(ui.hasMenu());
    EXPECT_TRUE(ui.menuItems().empty());
    // A type without a menu takes a NoMenuValue and gives back a copy that is unchanged, label and
    // id included.
    const AnyToken changed = ui.menuAction(QVariant::fromValue(NoMenuValue{}));
    ASSERT_NE(changed.as<Minimal>(), nullptr);
    EXPECT_EQ(changed.as<Minimal>()->label, "m");
    EXPECT_EQ(changed->id(), 5);
    // The registry sees the TokenUIOf base: isTokenUI is true, and the one pool token is reached
    // through the type.
    EXPECT_TRUE(Minimal::tokenType().isTokenUI());
    EXPECT_EQ(Minimal::tokenType().poolRepresentations().size(), 1u);
}

TEST(TokenUI, MenuActionUpdatingChangesOnlyTheCopy) {
    Labelled token;
    token.label = "before";
    token.setId(4);
    // The member-pointer overload sets one field on a copy; the original, the other field and the
    // id stay as they were.
    const Labelled changed = token.menuAction(&Labelled::label, QStringLiteral("after"));
    EXPECT_EQ(changed.label, "after");
    EXPECT_EQ(changed.other, "o");
    EXPECT_EQ(changed.id(), 4);
    EXPECT_EQ(token.label, "before");
    // Without a menu action of its own the type stays unchanged by a menu choice.
    EXPECT_EQ(
        static_cast<const TokenUI&>(token).menuAction(QVariant(QStringLiteral("x"))).as<Labelled>()->label,
        "before");
}

TEST(TokenUI, MenuTokenCarriesThePositionInTheList) {
    // A literal followed by a counter token decodes into two items with the counter second, so
    // each of its menu items must name index 1.
    const PatternItems items = TokenManager::shared().decode("a-{BasicCounter capture\x1E"
                                                             "4}");
    ASSERT_EQ(items.size(), 2u);
    const auto* counter = dynamic_cast<const TokenUI*>(items[1].token());
    ASSERT_NE(counter, nullptr);
    for (const MenuToken& item : counter->menuItems()) {
        EXPECT_EQ(item.token, 1);
    }
    // A MenuToken built directly keeps the index, title and value it was given.
    const MenuToken made(2, "Title", QVariant(3));
    EXPECT_EQ(made.token, 2);
    EXPECT_EQ(made.title, "Title");
    EXPECT_EQ(made.value.toInt(), 3);
}

TEST(TokenUI, CounterMenu) {
    // A four-digit counter on the capture source; its menu offers one to six digits.
    const Counter counter("capture", 4);
    EXPECT_EQ(counter.poolID(), "BasicCounter");
    EXPECT_EQ(counter.displayString(), "4 Digit Counter");
    EXPECT_TRUE(counter.hasMenu());
    const std::vector<MenuToken> items = counter.menuItems();
    EXPECT_EQ(titles(items),
              (QStringList{"1 Digits", "2 Digits", "3 Digits", "4 Digits", "5 Digits", "6 Digits"}));
    // Choosing the second item, "2 Digits", gives a copy with 2 digits while the original keeps 4.
    const AnyToken changed = static_cast<const TokenUI&>(counter).menuAction(items[1].value);
    EXPECT_EQ(changed.as<Counter>()->digits(), 2);
    EXPECT_EQ(counter.digits(), 4);
    // A value of another type changes nothing.
    EXPECT_EQ(static_cast<const TokenUI&>(counter)
                  .menuAction(QVariant(QStringLiteral("2")))
                  .as<Counter>()
                  ->digits(),
              4);
    // The pool holds a single capture counter of 4 digits.
    const std::vector<Counter> pool = Counter::poolRepresentations();
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool[0].counterSource(), "capture");
    EXPECT_EQ(pool[0].digits(), 4);
}

TEST(TokenUI, DateTokenTitlesAndMenus) {
    struct Case {
        DateTokenComponents kind;
        QString image;
        QString current;
    };
    // Each component has an "Image" title for EXIF dates and a "Current" title for current dates;
    // the EXIF display string appends the format in parentheses, e.g. "Image Year (F)".
    const Case cases[] = {
        {DateTokenComponents::year, "Image Year", "Current Year"},
        {DateTokenComponents::month, "Image Month", "Current Month"},
        {DateTokenComponents::dayOfMonth, "Image Day of Month", "Current Day of Month"},
        {DateTokenComponents::dayOfWeek, "Image Day of Week", "Current Day of Week"},
        {DateTokenComponents::date, "Image Date", "Current Date"},
    };
    for (const Case& c : cases) {
        const EXIFDate image(c.kind, "F");
        const CurrentDate current(c.kind, "F");
        EXPECT_EQ(image.poolID(), c.image);
        EXPECT_EQ(current.poolID(), c.current);
        EXPECT_EQ(image.displayString(), c.image + " (F)");
        // The current-date menu lists exactly the formats validDateFormats gives for that
        // component.
        EXPECT_EQ(titles(current.menuItems()), validDateFormats(c.kind));
    }
    const CurrentDate month(DateTokenComponents::month, "MM");
    // A current date's menu value is the format string itself: "MMMM" replaces "MM" while the
    // component stays month and the display string follows.
    const AnyToken changed = static_cast<const TokenUI&>(month).menuAction(QVariant(QStringLiteral("MMMM")));
    const auto* changedDate = changed.as<CurrentDate>();
    ASSERT_NE(changedDate, nullptr);
    EXPECT_EQ(changedDate->dateFormat(), "MMMM");
    EXPECT_EQ(changedDate->formatterType(), DateTokenComponents::month);
    EXPECT_EQ(changedDate->displayString(), "Current Month (MMMM)");
    EXPECT_EQ(month.dateFormat(), "MM");

    QStringList pool;
    // EXIF pool order is date, year, month, day of month, day of week, each with its own default
    // format.
    for (const EXIFDate& token : EXIFDate::poolRepresentations()) {
        pool << token.poolID() + ":" + token.dateFormat();
    }
    EXPECT_EQ(pool, (QStringList{"Image Date:yyyy-MM-dd", "Image Year:yyyy", "Image Month:MM",
                                 "Image Day of Month:dd", "Image Day of Week:EEE"}));
}

TEST(TokenUI, ComputerAndUserName) {
    const ComputerName computer;
    EXPECT_EQ(computer.poolID(), "ComputerName");
    EXPECT_EQ(computer.displayString(), "Computer Name");
    EXPECT_FALSE(computer.hasMenu());
    EXPECT_TRUE(computer.menuItems().empty());

    // UserName keeps one pool id and display string whichever name kind is set; only its menu
    // switches between full and short.
    const UserName user(UserName::NameType::full);
    EXPECT_EQ(user.poolID(), "Username");
    EXPECT_EQ(user.displayString(), "Username");
    const std::vector<MenuToken> items = user.menuItems();
    EXPECT_EQ(titles(items), (QStringList{"Full Name", "Short Name"}));
    // The second item switches the name kind from full to short_.
    const AnyToken changed = static_cast<const TokenUI&>(user).menuAction(items[1].value);
    EXPECT_EQ(changed.as<UserName>()->fullName(), UserName::NameType::short_);
    EXPECT_EQ(changed.as<UserName>()->displayString(), "Username");
}

TEST(TokenUI, FixedAndKeyTokensTakeNoPart) {
    // FixedString and KeyName are not TokenUI types: they have no pool tokens, and an AnyToken
    // holding one does not cast to TokenUI.
    EXPECT_FALSE(FixedString::tokenType().isTokenUI());
    EXPECT_FALSE(KeyName::tokenType().isTokenUI());
    EXPECT_TRUE(FixedString::tokenType().poolRepresentations().empty());
    EXPECT_EQ(dynamic_cast<const TokenUI*>(AnyToken(FixedString("x")).get()), nullptr);
    // Counts the default types that report isTokenUI; five are expected.
    int editable = 0;
    for (const TokenType* type : defaultTokens()) {
        editable += type->isTokenUI() ? 1 : 0;
    }
    EXPECT_EQ(editable, 5);
}

TEST(AnyTokenValue, CopiesAreIndependent) {
    // Copying an AnyToken copies the token: changing the digits and id of the second leaves the
    // first at 1 digit and id 0.
    AnyToken first(Counter("a", 1));
    AnyToken second = first;
    second.as<Counter>()->setDigits(9);
    second->setId(3);
    EXPECT_EQ(first.as<Counter>()->digits(), 1);
    EXPECT_EQ(first->id(), 0);
    EXPECT_EQ(second.as<Counter>()->digits(), 9);
    // A copied PatternItem likewise holds its own token, so changing the copy's source leaves "a"
    // in the original.
    const PatternItem item(first);
    PatternItem copy = item;
    copy.tokenAs<Counter>()->setCounterSource("b");
    EXPECT_EQ(item.tokenAs<Counter>()->counterSource(), "a");
}

} // namespace
