/*
 * Checks the editor side of session tokens: each type's pool tokens with their pool IDs, display
 * strings and menu flags, and the values those pool tokens carry. It also checks the menus of the
 * output extension, word and counter tokens, whose menuAction returns a new token with id 0 and
 * leaves the original unchanged. Tokens without a menu give back a token with the same id and pool
 * ID. Menu items carry the id of the token they belong to, which after decoding equals that
 * token's position in the pattern.
 */
#include "session_core/tokens/DocumentName.h"
#include "session_core/tokens/FileExtension.h"
#include "session_core/tokens/FileMetadata.h"
#include "session_core/tokens/Filename.h"
#include "session_core/tokens/OptionalFolder.h"
#include "session_core/tokens/OutputFileExtension.h"
#include "session_core/tokens/ParentFolder.h"
#include "session_core/tokens/PatternName.h"
#include "session_core/tokens/RegexCounter.h"
#include "session_core/tokens/RegexWord.h"
#include "session_core/tokens/SessionPath.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "session_core/tokens/ShotName.h"

#include <gtest/gtest.h>

using namespace Keelstone;
using Quillmark::AnyToken;
using Quillmark::TokenUI;

namespace {

// One pool token's prefix, pool ID, display string and menu flag, compared field by field.
struct PoolEntry {
    QString prefix;
    QString poolID;
    QString displayString;
    bool hasMenu;
};

// Every pool token of the session types, in registration order and each type's own order.
std::vector<PoolEntry> poolEntries() {
    std::vector<PoolEntry> entries;
    for (const Quillmark::TokenType* type : sessionTokenTypes()) {
        // Each type must offer the token UI interface. Each pool token must have id 0 and no pool
        // group, and these are checked while the entries are collected.
        EXPECT_TRUE(type->isTokenUI()) << type->prefix().toStdString();
        for (const AnyToken& token : type->poolRepresentations()) {
            const TokenUI* ui = token.as<TokenUI>();
            EXPECT_TRUE(ui);
            EXPECT_EQ(token->id(), 0);
            EXPECT_FALSE(ui->poolGroup());
            entries.push_back({token->prefix(), ui->poolID(), ui->displayString(), ui->hasMenu()});
        }
    }
    return entries;
}

} // namespace

TEST(SessionTokenUI, PoolTokensOfEveryType) {
    // Types with several pool tokens tell them apart by pool ID, for example ShotShot Name and
    // ShotShot Nickname. FileExtension and OutputExtension share the display string "Image
    // Extension". Only RegexCount and OutputExtension report a menu.
    const std::vector<PoolEntry> expected{
        {"Shot", "ShotShot Name", "Shot Name", false},
        {"Shot", "ShotShot Nickname", "Shot Nickname", false},
        {"Shot", "ShotShot Set List", "Shot Set List", false},
        {"RegexCount", "RegexCount", "4 Digit Counter", true},
        {"RegexWord", "RegexWordAny", "Any Word", false},
        {"RegexWord", "RegexWordOptional", "Optional Word", false},
        {"OptionalFolder", "OptionalFolder", "Optional Folder", false},
        {"Filename", "Filename", "Image Name", false},
        {"FileExtension", "FileExtension", "Image Extension", false},
        {"OutputPattern", "OutputPattern", "Output Pattern", false},
        {"ParentFolder", "ParentFolder", "Parent Folder", false},
        {"SessionPath", "SessionPath", "Session Path", false},
        {"OutputExtension", "OutputExtension", "Image Extension", true},
        {"Metadata", "MetadataRating", "Rating", false},
        {"Metadata", "MetadataColorTag", "Color Tag", false},
        {"DocName", "DocName", "Document Name", false},
    };
    const std::vector<PoolEntry> actual = poolEntries();
    ASSERT_EQ(actual.size(), expected.size());
    // The index in each message shows which entry differs, since a plain vector comparison would
    // not print PoolEntry values.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].prefix, expected[i].prefix) << i;
        EXPECT_EQ(actual[i].poolID, expected[i].poolID) << i;
        EXPECT_EQ(actual[i].displayString, expected[i].displayString) << i;
        EXPECT_EQ(actual[i].hasMenu, expected[i].hasMenu) << i;
    }
}

TEST(SessionTokenUI, PoolRepresentationsHoldTheirValues) {
    // The pool order is name, nickname, set list for Shot, and required before optional for
    // RegexWord. The counter starts at 4 digits with no group, and the first output extension is
    // JPEG.
    const auto shots = Tokens::ShotName::poolRepresentations();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].property(), Tokens::ShotProperty::name);
    EXPECT_EQ(shots[1].property(), Tokens::ShotProperty::nickname);
    EXPECT_EQ(shots[2].property(), Tokens::ShotProperty::setList);
    const auto words = Tokens::RegexWord::poolRepresentations();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_FALSE(words[0].optional());
    EXPECT_TRUE(words[1].optional());
    const auto counters = Tokens::RegexCounter::poolRepresentations();
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0].digits(), 4);
    EXPECT_FALSE(counters[0].groupName());
    EXPECT_EQ(Tokens::OutputFileExtension::poolRepresentations().at(0).fileType(),
              Tokens::OutputFileType::jpeg);
}

TEST(SessionTokenUI, OutputExtensionMenuOffersEveryFileType) {
    Tokens::OutputFileExtension token(Tokens::OutputFileType::tiff);
    token.setId(5);
    // Every menu item carries the token's id 5, and the items follow the allCases order of
    // OutputFileType.
    const std::vector<Quillmark::MenuToken> items = token.menuItems();
    const char* titles[] = {"JPEG", "TIFF", "DNG", "PNG", "PSD", "Original"};
    const auto types = Quillmark::allCases<Tokens::OutputFileType>();
    ASSERT_EQ(items.size(), 6u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].token, 5);
        EXPECT_EQ(items[i].title, QString::fromUtf8(titles[i]));
        EXPECT_EQ(items[i].value.value<Tokens::OutputFileType>(), types[i]);
    }
    // Item 4 is PSD. The result is a new token with id 0 that keeps the display string, while the
    // tiff token itself is unchanged.
    const AnyToken changed = static_cast<const TokenUI&>(token).menuAction(items[4].value);
    const auto* psd = changed.as<Tokens::OutputFileExtension>();
    ASSERT_TRUE(psd);
    EXPECT_EQ(psd->fileType(), Tokens::OutputFileType::psd);
    EXPECT_EQ(psd->id(), 0);
    EXPECT_EQ(psd->displayString(), QStringLiteral("Image Extension"));
    EXPECT_EQ(token.fileType(), Tokens::OutputFileType::tiff);
}

TEST(SessionTokenUI, RegexWordMenuChoosesOptionality) {
    // RegexWord offers menu items even though hasMenu is false: false for "Any Word" and true for
    // "Optional Word".
    Tokens::RegexWord token(false);
    token.setId(2);
    EXPECT_FALSE(token.hasMenu());
    const std::vector<Quillmark::MenuToken> items = token.menuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, QStringLiteral("Any Word"));
    EXPECT_EQ(items[0].value, QVariant(false));
    EXPECT_EQ(items[1].title, QStringLiteral("Optional Word"));
    EXPECT_EQ(items[1].value, QVariant(true));
    EXPECT_EQ(items[1].token, 2);
    const AnyToken changed = static_cast<const TokenUI&>(token).menuAction(items[1].value);
    ASSERT_TRUE(changed.as<Tokens::RegexWord>());
    EXPECT_TRUE(changed.as<Tokens::RegexWord>()->optional());
    EXPECT_EQ(changed->id(), 0);
    EXPECT_FALSE(token.optional());
}

TEST(SessionTokenUI, CounterMenuChoosesDigitsAndDropsTheGroupName) {
    // Offers one item per digit count from 1 to 6, each with the token's id 3.
    Tokens::RegexCounter token(4, QStringLiteral("frame"));
    token.setId(3);
    const std::vector<Quillmark::MenuToken> items = token.menuItems();
    ASSERT_EQ(items.size(), 6u);
    for (qint64 n = 1; n <= 6; ++n) {
        EXPECT_EQ(items[n - 1].title, QString::number(n) + QStringLiteral(" Digits"));
        EXPECT_EQ(items[n - 1].value.value<qint64>(), n);
        EXPECT_EQ(items[n - 1].token, 3);
    }
    // Choosing 2 digits builds a fresh counter: the frame group name is dropped, the id is 0, and
    // the display string follows the new count.
    const AnyToken changed = static_cast<const TokenUI&>(token).menuAction(items[1].value);
    const auto* counter = changed.as<Tokens::RegexCounter>();
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->digits(), 2);
    EXPECT_FALSE(counter->groupName());
    EXPECT_EQ(counter->id(), 0);
    EXPECT_EQ(counter->displayString(), QStringLiteral("2 Digit Counter"));
}

TEST(SessionTokenUI, TokensWithoutMenuStayUnchanged) {
    // Every type here has no menu. The list includes a ShotName and a FileMetadata even though
    // those types have several pool tokens.
    std::vector<AnyToken> tokens{Tokens::ShotName(Tokens::ShotProperty::nickname),
                                 Tokens::Filename(),
                                 Tokens::PatternName(),
                                 Tokens::ParentFolder(),
                                 Tokens::SessionPath(),
                                 Tokens::FileExtension(),
                                 Tokens::FileMetadata(QStringLiteral("ColorTag")),
                                 Tokens::DocumentName(),
                                 Tokens::OptionalFolder()};
    for (const AnyToken& token : tokens) {
        token->setId(9);
        const TokenUI* ui = token.as<TokenUI>();
        ASSERT_TRUE(ui);
        EXPECT_FALSE(ui->hasMenu());
        EXPECT_TRUE(ui->menuItems().empty());
        EXPECT_EQ(ui->menuValueType(), QMetaType::fromType<Quillmark::NoMenuValue>());
        // Given the NoMenuValue type they declare, these tokens return one with the same id and
        // pool ID.
        const AnyToken same = ui->menuAction(QVariant::fromValue(Quillmark::NoMenuValue()));
        EXPECT_EQ(same->id(), 9);
        EXPECT_EQ(same.as<TokenUI>()->poolID(), ui->poolID());
    }
}

TEST(SessionTokenUI, MenuItemsCarryThePositionInADecodedPattern) {
    // decode gives the counter id 2 and the output extension id 3 from their item positions, and
    // their menu items carry those ids.
    const Quillmark::PatternItems items =
        sessionShared().decode(QStringLiteral("{Shot shotName}_{RegexCount 4}{OutputExtension jpg}"));
    ASSERT_EQ(items.size(), 4u);
    const auto* counter = items[2].tokenAs<TokenUI>();
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->menuItems().at(0).token, 2);
    EXPECT_EQ(items[3].tokenAs<TokenUI>()->menuItems().at(5).token, 3);
}
