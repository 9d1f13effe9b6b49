/*
 * Exercises TokenManager end to end. It covers registering token types and decoding pattern text
 * into PatternItems of literal text and tokens. It also covers encoding items back to canonical
 * text and rendering them against a TokenContext. Most tests share one manager built from the
 * built-in types plus the session-like test types, while others build a local manager to vary
 * registration or unknown-token handling. Logging is observed through LogCapture, which records
 * entries made while it exists.
 */
#include "TestTokens.h"
#include "platform/log/LogCapture.h"
#include "tokens/token_naming/Counter.h"
#include "tokens/token_naming/DefaultTokens.h"
#include "tokens/token_naming/DictionaryTokenContext.h"
#include "tokens/token_naming/EmptyTokenContext.h"
#include "tokens/token_naming/FixedString.h"
#include "tokens/token_naming/TokenError.h"
#include "tokens/token_naming/TokenManager.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace Quillmark;
using namespace QuillmarkTest;
using Platform::LogCapture;
using Platform::LogLevel;

// Separator between parameters in canonical token text.
const QString RS(QChar(0x1E));

// A second type with the prefix of the built-in fixed text.
class OtherFixed final : public TokenOf<OtherFixed> {
public:
    // Shares the prefix of the built-in fixed text, so which type handles {Fixed ...} depends on
    // the replace flag at registration.
    static constexpr const char* tokenPrefix = "Fixed";
    static constexpr const char* typeName = "OtherFixed";
    static auto parameterFields() { return std::tuple{identityField()}; }
    QString tokenValue(const TokenContext&) const override { return QStringLiteral("other"); }
};

// The session-like test types, after the built-in ones.
TokenManager& manager() {
    // Built once, on the first call; the false flag keeps a built-in type when an added one has
    // the same prefix.
    static TokenManager instance(TokenManager::AdditionalTokens{sessionLikeTokens()}, false);
    return instance;
}

// Each item as "T:" and its text, or "K:" and the token's canonical form.
QStringList describe(const PatternItems& items) {
    QStringList result;
    for (const PatternItem& item : items) {
        result << (item.isToken() ? "K:" + manager().encode(*item.token()) : "T:" + item.text());
    }
    return result;
}

TEST(TokenManagerDecoding, PatternsDecodeIntoTextAndTokens) {
    struct Case {
        QString pattern;
        QStringList items;
    };
    // Blanks, tabs or newlines may surround the contents, but a newline between or inside the
    // parameters leaves the text literal. {Fixed} reads one empty parameter and writes {Fixed }.
    // Without RS blanks split, and Fixed keeps only its first parameter, so {Fixed a b} becomes
    // {Fixed a}. Unknown, wrongly cased or unreadable tokens stay as text, and the match ends at
    // the first closing brace.
    const Case cases[] = {
        {"", {}},
        {"plain text", {"T:plain text"}},
        {"a{Shot shotName}b", {"T:a", "K:{Shot shotName}", "T:b"}},
        {"{Shot shotName}", {"K:{Shot shotName}"}},
        {"{  Shot shotName  }", {"K:{Shot shotName}"}},
        {"{\tShot shotName\t}", {"K:{Shot shotName}"}},
        {"{Fixed}", {"K:{Fixed }"}},
        {"{Fixed }", {"K:{Fixed }"}},
        {"{Fixed a b}", {"K:{Fixed a}"}},
        {"{Fixed a b" + RS + "c}", {"K:{Fixed a b}"}},
        {"{Fixed  word}", {"K:{Fixed }"}},
        {"{BasicCounter capture 4}", {"K:{BasicCounter capture" + RS + "4}"}},
        {"{BasicCounter capture" + RS + "+04}", {"K:{BasicCounter capture" + RS + "4}"}},
        {"{{Shot shotName}}", {"T:{", "K:{Shot shotName}", "T:}"}},
        {"{Fixed a{b}}", {"K:{Fixed a{b}", "T:}"}},
        {"{}", {"T:{}"}},
        {"{ }x", {"T:{ }x"}},
        {"{Shot shotName", {"T:{Shot shotName"}},
        {"{Shot\nshotName}", {"T:{Shot\nshotName}"}},
        {"{Fixed a\nb}", {"T:{Fixed a\nb}"}},
        {"{Fixed a\n}", {"K:{Fixed a}"}},
        {"{\nFixed a}", {"K:{Fixed a}"}},
        {"{Fixed a\r\n}", {"K:{Fixed a}"}},
        {"{Fixed a\u2028b}", {"T:{Fixed a\u2028b}"}},
        {"a{Nope x}b", {"T:a", "T:{Nope x}", "T:b"}},
        {"{shot shotName}", {"T:{shot shotName}"}},
        {"{Shot-x y}", {"T:{Shot-x y}"}},
        {"{BasicCounter capture" + RS + "four}", {"T:{BasicCounter capture" + RS + "four}"}},
        {"{Shot nope}", {"T:{Shot nope}"}},
        {"{RegexCount 4}_x", {"K:{RegexCount 4}", "T:_x"}},
        {"{RegexCount 4" + RS + "g}", {"K:{RegexCount 4" + RS + "g}"}},
        {"{ComputerName ignored}", {"K:{ComputerName}"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(manager().decode(c.pattern)), c.items) << c.pattern.toStdString();
    }
}

TEST(TokenManagerDecoding, TokenIdsArePositionsInTheList) {
    const PatternItems items = manager().decode("{Shot shotName}_{RegexCount 4}{FileExtension}");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].isToken());
    EXPECT_EQ(items[1].text(), "_");
    // Ids are positions in the item list, text items included, so the two tokens after _ get 2 and
    // 3.
    EXPECT_EQ(items[0].token()->id(), 0);
    EXPECT_EQ(items[2].token()->id(), 2);
    EXPECT_EQ(items[3].token()->id(), 3);
    EXPECT_EQ(items[2].tokenAs<RegexCountToken>()->digits, 4);
    EXPECT_EQ(manager().encode(items), "{Shot shotName}_{RegexCount 4}{FileExtension}");
}

TEST(TokenManagerDecoding, CanonicalPatternsRoundTrip) {
    // Each pattern is already canonical, so decoding then encoding reproduces it exactly,
    // including unknown tokens kept as text and combining marks beside tokens.
    const QString patterns[] = {
        "",
        "plain",
        "{Shot shotName}_{RegexCount 4}{FileExtension}",
        "{Shot shotSetList}/{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}",
        "{OutputPattern}/{Filename}{OutputExtension jpg}",
        "{BasicCounter capture" + RS + "4}",
        "{ImageDate year" + RS + "yyyy}-{CurrentDate date" + RS + "MMM dd yyyy}",
        "{ComputerName} {Username full} {Username short}",
        "{Fixed abc}{Text shotName}",
        "{RegexCount 4" + RS + "group}",
        "{{Shot shotName}}",
        "{Nope}{Shot nope}",
        "\U0001F4F7 {Shot shotName} e\u0301\u0301 {FileExtension}\U0001F44D\u0301",
        "{Fixed \U0001F600}\u0301x",
    };
    for (const QString& pattern : patterns) {
        EXPECT_EQ(manager().encode(manager().decode(pattern)), pattern) << pattern.toStdString();
    }
}

TEST(TokenManagerDecoding, EmojiAndCombiningMarksStayWhole) {
    const QString pattern = "\U0001F4F7{Shot shotName}e\u0301";
    const PatternItems items = manager().decode(pattern);
    ASSERT_EQ(items.size(), 3u);
    // Text items keep multi-unit characters and combining marks whole on both sides of the token.
    EXPECT_EQ(items[0].text(), "\U0001F4F7");
    EXPECT_EQ(items[2].text(), "e\u0301");
    const DictionaryTokenContext context{{"shotName", QStringLiteral("\U0001F600")}};
    EXPECT_EQ(manager().renderTokens(pattern, context), "\U0001F4F7\U0001F600e\u0301");
}

TEST(TokenManagerDecoding, UnknownTokensStayOrGo) {
    // By default an unknown token is kept as text in decoding, encoding and rendering alike.
    TokenManager local(sessionLikeTokens());
    EXPECT_EQ(describe(local.decode("a{Nope x}b")), (QStringList{"T:a", "T:{Nope x}", "T:b"}));
    EXPECT_EQ(local.encode(local.decode("a{Nope x}b")), "a{Nope x}b");
    EXPECT_EQ(local.renderTokens("a{Nope x}b", EmptyTokenContext()), "a{Nope x}b");

    local.setRemoveUnknownTokens(true);
    EXPECT_TRUE(local.removeUnknownTokens());
    EXPECT_EQ(describe(local.decode("a{Nope x}b")), (QStringList{"T:a", "T:b"}));
    EXPECT_EQ(local.encode(local.decode("a{Nope x}b")), "ab");
    EXPECT_EQ(local.renderTokens("a{Nope x}b", EmptyTokenContext()), "ab");
    // A token that cannot be read goes the same way, and later ids count only what stays.
    const PatternItems items = local.decode("{Shot nope}{Nope}{Shot shotName}");
    // Of the three tokens only the readable {Shot shotName} remains, and its id is 0 rather than
    // 2.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].token()->id(), 0);
}

TEST(TokenManagerDecoding, AnyTextDecodesWithoutThrowing) {
    const QString alphabet = QStringLiteral("{} \x1E\nShotxyz_4\u0301");
    // A fixed seed makes every run produce the same texts.
    QRandomGenerator random(1234);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = random.bounded(30);
        for (int i = 0; i < length; ++i) {
            text += alphabet.at(random.bounded(alphabet.size()));
        }
        EXPECT_NO_THROW((void)manager().decode(text)) << text.toStdString();
        EXPECT_NO_THROW((void)manager().renderTokens(text, EmptyTokenContext())) << text.toStdString();
    }
    // Unclosed braces yield no tokens, so the whole line stays text and encodes back unchanged.
    const QString longLine = QString("{a").repeated(2000);
    EXPECT_EQ(manager().encode(manager().decode(longLine)), longLine);
}

TEST(TokenManagerDecoding, ASearchThatRunsOutOfTimeLeavesTheTextLiteral) {
    (void)manager();
    // Every "{" starts a search to the end of the line: quadratic, so the engine's limit ends it.
    const QString pathological = QString("{a").repeated(20000);
    // The shared manager is built before capture starts, so only the two failure messages, one
    // from decode and one from decodeSingle, are recorded.
    LogCapture capture("Quillmark");
    const PatternItems items = manager().decode(pathological);
    // The failed search yields one text item holding the whole input.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text(), pathological);
    const PatternItem single = manager().decodeSingle(pathological);
    EXPECT_EQ(single.text(), pathological);
    const QStringList messages = capture.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("Searching a pattern for tokens failed: "))
        << messages[0].toStdString();
    EXPECT_EQ(capture.entries()[0].level, LogLevel::Error);
}

TEST(TokenManagerDecoding, DecodeSingle) {
    const PatternItem plain = manager().decodeSingle("no tokens here");
    EXPECT_TRUE(plain.isText());
    EXPECT_EQ(plain.text(), "no tokens here");

    // decodeSingle returns the first token only and gives it a fresh positive id rather than a
    // position.
    const PatternItem first = manager().decodeSingle("x{Shot shotNickname}{FileExtension}y");
    ASSERT_TRUE(first.isToken());
    EXPECT_EQ(manager().encode(*first.token()), "{Shot shotNickname}");
    EXPECT_GT(first.token()->id(), 0);

    // Where decode keeps such text literal, decodeSingle throws. An unknown prefix gives
    // TokenError, and an unreadable parameter gives ParameterReadingError with the path
    // counterSource then digits.
    try {
        (void)manager().decodeSingle("{Nope x}");
        FAIL() << "an unregistered prefix decoded";
    } catch (const TokenError& error) {
        EXPECT_EQ(error.kind(), TokenError::Kind::prefixNotRegistered);
        EXPECT_EQ(error.prefix(), "Nope");
    }
    try {
        (void)manager().decodeSingle("{BasicCounter capture" + RS + "four}");
        FAIL() << "an unconvertible parameter decoded";
    } catch (const ParameterReadingError& error) {
        EXPECT_EQ(error.message(), "'four' is not convertible to Int");
        EXPECT_EQ(error.codingPath(), (QStringList{"counterSource", "digits"}));
    }
}

TEST(TokenManagerDecoding, DecodeTokenFromAMatch) {
    const QString text = "ab{Shot shotName}";
    // tokenExpression yields an optional match, and decodeToken takes it together with the text it
    // was found in.
    const auto match = manager().tokenExpression().firstMatch(text);
    ASSERT_TRUE(match);
    const AnyToken token = manager().decodeToken(*match, text);
    EXPECT_EQ(token->prefix(), "Shot");
    EXPECT_EQ(token.as<ShotToken>()->property, ShotProperty::name);
}

TEST(TokenManagerDecoding, ThreadsDecodeAndRenderAtTheSameTime) {
    const QString pattern = "{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}";
    const DictionaryTokenContext context{{"shotName", QStringLiteral("S")}};
    // Only const members of the manager are called, and each thread counts mismatches in its own
    // slot, so no two threads write the same element.
    const TokenManager& shared = manager();
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // Without captureFileExtension the extension falls back to .raw, while RegexCount
                // renders its fixed fragment.
                if (shared.renderTokens(pattern, context) != "S/S_\\d{4,}.raw" ||
                    shared.encode(shared.decode(pattern)) != pattern) {
                    ++mismatches[std::size_t(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(TokenManagerEncoding, ItemsOfEveryKind) {
    PatternItems items;
    items.emplace_back(QStringLiteral("x"));
    // The counter reads key n and pads to 3 digits, so 42 renders as 042. Plain values encode and
    // render as their text.
    items.emplace_back(Tokens::Counter("n", 3));
    items.push_back(PatternItem::fromValue(5));
    items.push_back(PatternItem::fromValue(true));
    EXPECT_EQ(manager().encode(items), "x{BasicCounter n" + RS + "3}5true");
    const DictionaryTokenContext context{{"n", 42}};
    EXPECT_EQ(manager().renderTokens(items, context), "x0425true");
    EXPECT_EQ(manager().encode(PatternItems{}), "");
    EXPECT_EQ(manager().renderTokens(PatternItems{}, context), "");
    EXPECT_EQ(manager().renderTokens(QString(), context), "");
}

TEST(TokenManagerRendering, RenderAndReplaceAgree) {
    const DictionaryTokenContext context{{"shotName", QStringLiteral("A Shot")},
                                         {"captureFileExtension", QStringLiteral("iiq")}};
    const QString pattern = "{Shot shotName}_{RegexCount 4}{FileExtension}";
    EXPECT_EQ(manager().renderTokens(pattern, context), "A Shot_\\d{4,}.iiq");
    EXPECT_EQ(manager().replaceTokens(pattern, context), "A Shot_\\d{4,}.iiq");
    // With an empty context Shot renders as empty text and the extension falls back to raw.
    EXPECT_EQ(manager().renderTokens(pattern, EmptyTokenContext()), "_\\d{4,}.raw");
}

TEST(TokenManagerLogging, RegisteringWritesOneLinePerTypeAfterTheCount) {
    LogCapture capture("Quillmark");
    // Capture starts before construction, so every registration line is recorded: the count line
    // includes the duplicate, then one line follows per listed type, with values logged as
    // <private>.
    TokenManager local(
        TokenTypeList{&ShotToken::tokenType(), &ShotToken::tokenType(), &FileExtensionToken::tokenType()});
    const std::vector<Platform::LogEntry> entries = capture.entries();
    const QString line = "Registering `<private>` token for prefix `<private>`, <private> existing token.";
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].message, "Registering 3 new tokens.");
    for (const Platform::LogEntry& entry : entries) {
        EXPECT_EQ(entry.category, "TokenManager");
        EXPECT_EQ(entry.level, LogLevel::Info);
    }
    EXPECT_EQ(entries[1].message, line);
    EXPECT_EQ(entries[3].message, line);
    // The duplicate Shot type collapses into one entry.
    EXPECT_EQ(local.registeredTokens().size(), 2);
}

TEST(TokenManagerLogging, RegisteringOneTypeTwiceKeepsOneEntry) {
    TokenManager local(TokenTypeList{});
    LogCapture capture("Quillmark");
    local.registerToken(ShotToken::tokenType(), false);
    local.registerToken(ShotToken::tokenType(), false);
    EXPECT_EQ(
        capture.messages(),
        QStringList(2, "Registering `<private>` token for prefix `<private>`, <private> existing token."));
    EXPECT_EQ(local.registeredTokens().size(), 1);
    EXPECT_EQ(local.registeredTokens().value("Shot"), &ShotToken::tokenType());
}

TEST(TokenManagerLogging, DecodingLines) {
    struct Case {
        QString pattern;
        QStringList lines;
    };
    // Only blank-separated parameters and unknown prefixes log at decoding, once per token;
    // unreadable parameters and unknown enumeration texts log nothing.
    const Case cases[] = {
        {"{Shot shotName}", {}},
        {"{Fixed a b}", {"Using space-delimited token parameters"}},
        {"{Fixed a b}{Fixed c d}",
         {"Using space-delimited token parameters", "Using space-delimited token parameters"}},
        {"{Fixed a" + RS + "b c}", {}},
        {"{Nope}", {"No token is registered with the prefix `<private>`"}},
        {"{BasicCounter capture" + RS + "four}", {}},
        {"{Shot nope}", {}},
    };
    (void)manager();
    for (const Case& c : cases) {
        // A fresh capture per case keeps each case's lines apart.
        LogCapture capture("Quillmark");
        (void)manager().decode(c.pattern);
        EXPECT_EQ(capture.messages(), c.lines) << c.pattern.toStdString();
        for (const Platform::LogEntry& entry : capture.entries()) {
            EXPECT_EQ(entry.category, "TokenManagerDecoding");
            EXPECT_EQ(entry.level, LogLevel::Error);
        }
    }
}

TEST(TokenManagerRegistry, BuiltInTypesComeFirst) {
    // defaultTokens lists the built-ins in this order.
    const QStringList builtIn{"CurrentDate", "ImageDate", "ComputerName", "Username",
                              "Fixed",       "Text",      "BasicCounter"};
    QStringList prefixes;
    for (const TokenType* type : defaultTokens()) {
        prefixes << type->prefix();
    }
    EXPECT_EQ(prefixes, builtIn);

    TokenManager plain(TokenManager::AdditionalTokens{}, false);
    // registeredTokens is keyed by prefix, so both lists are sorted before comparing.
    QStringList registered = plain.registeredTokens().keys();
    registered.sort();
    QStringList expected = builtIn;
    expected.sort();
    EXPECT_EQ(registered, expected);

    // With the replace flag true the added type takes the Fixed prefix and renders other; with
    // false the built-in keeps the prefix and renders its parameter x.
    TokenManager replacing(TokenManager::AdditionalTokens{{&OtherFixed::tokenType()}}, true);
    EXPECT_EQ(replacing.registeredTokens().value("Fixed"), &OtherFixed::tokenType());
    EXPECT_EQ(replacing.renderTokens("{Fixed x}", EmptyTokenContext()), "other");

    TokenManager keeping(TokenManager::AdditionalTokens{{&OtherFixed::tokenType()}}, false);
    EXPECT_EQ(keeping.registeredTokens().value("Fixed"), &Tokens::FixedString::tokenType());
    EXPECT_EQ(keeping.renderTokens("{Fixed x}", EmptyTokenContext()), "x");
}

TEST(TokenManagerRegistry, ReplacingPicksTheLastOfAPrefix) {
    TokenManager local(TokenTypeList{});
    // Within one call, without replacing, the first type of a prefix stays; with replacing, the
    // last one wins.
    local.registerTokens({&Tokens::FixedString::tokenType(), &OtherFixed::tokenType()}, false);
    EXPECT_EQ(local.registeredTokens().value("Fixed"), &Tokens::FixedString::tokenType());
    local.registerTokens({&Tokens::FixedString::tokenType(), &OtherFixed::tokenType()}, true);
    EXPECT_EQ(local.registeredTokens().value("Fixed"), &OtherFixed::tokenType());
}

TEST(TokenManagerRegistry, SharedManagerHoldsTheBuiltInTypes) {
    TokenManager& shared = TokenManager::shared();
    EXPECT_EQ(&shared, &TokenManager::shared());
    EXPECT_EQ(shared.registeredTokens().size(), 7);
    // With no value in the context the counter renders zero, padded to three digits.
    EXPECT_EQ(shared.renderTokens("{Fixed abc}-{BasicCounter capture" + RS + "3}", EmptyTokenContext()),
              "abc-000");
}

TEST(TokenSorting, SortedByPrefixKeepingOrderOfEqualPrefixes) {
    std::vector<AnyToken> tokens{ShotToken(ShotProperty::name), Tokens::Counter("c", 1),
                                 ShotToken(ShotProperty::setList)};
    // sorted returns a new vector ordered by prefix, keeps the two Shot tokens in input order and
    // leaves the input untouched.
    const std::vector<AnyToken> result = sorted(tokens);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0]->prefix(), "BasicCounter");
    EXPECT_EQ(result[1].as<ShotToken>()->property, ShotProperty::name);
    EXPECT_EQ(result[2].as<ShotToken>()->property, ShotProperty::setList);
    EXPECT_EQ(tokens[0]->prefix(), "Shot");
}

} // namespace
