/*
 * Checks the shared session token manager and its presets. sessionShared must hand out one
 * manager, the same from another thread, holding exactly twelve registered types. A fresh manager
 * built from sessionTokenTypes must log its registration. The capture and output pools must list
 * their prefixes in a fixed order. The built-in presets must decode, encode back unchanged and
 * render both as plain text and as a regular expression. Every expected string follows from the
 * fixture shot and file, so changing those fixtures changes the expectations here.
 */
#include "foundation/extensions/RegularExpression.h"
#include "platform/log/LogCapture.h"
#include "session_core/tokens/PatternPresets.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "session_core/tokens/SessionTokenPools.h"
#include "session_core/tokens/tests/SessionTokenFixtures.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace Keelstone;
using namespace KeelstoneTokensTesting;

namespace {

// Keeps the list order, so type lists can be compared directly with QStringList literals.
QStringList prefixes(const Quillmark::TokenTypeList& types) {
    QStringList result;
    for (const Quillmark::TokenType* type : types) {
        result << type->prefix();
    }
    return result;
}

} // namespace

// The lambda stores the address seen on another thread. join must come before the comparison so
// that fromThread has been written.
TEST(SessionTokenManager, OneManagerWithExactlyTheTwelveTypes) {
    Quillmark::TokenManager* fromThread = nullptr;
    std::thread other([&] { fromThread = &sessionShared(); });
    Quillmark::TokenManager& manager = sessionShared();
    other.join();
    EXPECT_EQ(&manager, fromThread);
    EXPECT_EQ(&manager, &sessionShared());
    EXPECT_EQ(&manager, &sessionTokenManager());
    // Unknown tokens are not removed, which fits the reading tests where refused or foreign tokens
    // come back as text items.
    EXPECT_FALSE(manager.removeUnknownTokens());

    // sessionTokenTypes is compared as an ordered list. The registered keys are compared as a set,
    // because a map's key order need not follow registration.
    const QStringList expected{QStringLiteral("Shot"),          QStringLiteral("RegexCount"),
                               QStringLiteral("RegexWord"),     QStringLiteral("OptionalFolder"),
                               QStringLiteral("Filename"),      QStringLiteral("FileExtension"),
                               QStringLiteral("OutputPattern"), QStringLiteral("ParentFolder"),
                               QStringLiteral("SessionPath"),   QStringLiteral("OutputExtension"),
                               QStringLiteral("Metadata"),      QStringLiteral("DocName")};
    EXPECT_EQ(prefixes(sessionTokenTypes()), expected);
    const QList<QString> registered = manager.registeredTokens().keys();
    EXPECT_EQ(QSet<QString>(registered.begin(), registered.end()),
              QSet<QString>(expected.begin(), expected.end()));
    // Together with the set comparison, this rules out any repeated key.
    EXPECT_EQ(registered.size(), 12);
    // Each prefix must map to the very type object from sessionTokenTypes, compared by address.
    for (const Quillmark::TokenType* type : sessionTokenTypes()) {
        EXPECT_EQ(manager.registeredTokens().value(type->prefix()), type);
    }
}

TEST(SessionTokenManager, RegistersEveryTypeWithoutReplacing) {
    // Collects what is logged under the Quillmark subsystem while a separate manager is built. The
    // test expects one summary line plus twelve more.
    Platform::LogCapture capture(QStringLiteral("Quillmark"));
    const Quillmark::TokenManager manager(sessionTokenTypes());
    const QStringList messages = capture.messages();
    ASSERT_EQ(messages.size(), 13);
    EXPECT_EQ(messages[0], QStringLiteral("Registering 12 new tokens."));
}

// Shot, OptionalFolder, ParentFolder and DocName appear in both pools. The Regex types are
// capture-only, and the file and output types are output-only. Order is compared, not just
// membership.
TEST(SessionTokenManager, PoolLists) {
    EXPECT_EQ(prefixes(capturePatternTokens()),
              (QStringList{"Shot", "RegexCount", "RegexWord", "OptionalFolder", "FileExtension", "DocName",
                           "ParentFolder"}));
    EXPECT_EQ(prefixes(outputPatternTokens()),
              (QStringList{"Shot", "Filename", "OutputPattern", "ParentFolder", "OptionalFolder",
                           "SessionPath", "OutputExtension", "Metadata", "DocName"}));
}

// One preset with its expected plain and regex renderings of sampleContent. The output pattern
// there is "Web" and the document is "Spring".
struct PresetCase {
    QString pattern;
    QString plain;
    QString regex;
};

// The presets decode into tokens and text only, encode back unchanged and render.
TEST(SessionTokenManager, PresetsDecodeEncodeAndRender) {
    // The case table indexes three presets of each kind, so a change in either count needs new
    // rows.
    ASSERT_EQ(capturePatternPresets().size(), 3);
    ASSERT_EQ(outputPatternPresets().size(), 3);
    // In plain mode a counter renders as "0000" and a file extension as ".iiq". In regex mode
    // these become \d{4,} and \.\w+$, while names are wrapped in \Q…\E.
    const std::vector<PresetCase> cases{
        {capturePatternPresets()[0], "A Long Shot_0000.iiq", R"(\QA Long Shot\E_\d{4,}\.\w+$)"},
        {capturePatternPresets()[1], "A Long Shot/A Long Shot_0000.iiq",
         R"(\QA Long Shot\E/\QA Long Shot\E_\d{4,}\.\w+$)"},
        {capturePatternPresets()[2], "Letters/A Long Shot/A Long Shot_0000.iiq",
         R"(\QLetters\E/\QA Long Shot\E/\QA Long Shot\E_\d{4,}\.\w+$)"},
        {outputPatternPresets()[0], "/A Shot Parent/A Long Shot.jpg",
         R"(\Q/A Shot Parent\E/\QA Long Shot\E\Q.jpg\E)"},
        {outputPatternPresets()[1], "Web/A Long Shot/A Long Shot.jpg",
         R"(\QWeb\E/\QA Long Shot\E/\QA Long Shot\E\Q.jpg\E)"},
        {outputPatternPresets()[2], "Web/A Long Shot.jpg", R"(\QWeb\E/\QA Long Shot\E\Q.jpg\E)"},
    };
    for (const PresetCase& example : cases) {
        const Quillmark::PatternItems items = sessionShared().decode(example.pattern);
        // A text item holding '{' would mean a token in the preset failed to read and was kept as
        // text.
        for (const Quillmark::PatternItem& item : items) {
            EXPECT_TRUE(item.isToken() || !item.text().contains(u'{')) << example.pattern.toStdString();
        }
        EXPECT_EQ(sessionShared().encode(items), example.pattern);
        EXPECT_EQ(sessionShared().renderTokens(items, sampleContent(false)), example.plain);
        const QString regex = sessionShared().renderTokens(items, sampleContent(true));
        EXPECT_EQ(regex, example.regex);
        // Equal strings alone would not prove that the expression compiles.
        EXPECT_NO_THROW(TessExtensions::RegularExpression{regex}) << regex.toStdString();
    }
    // The second capture preset is also the default matching pattern.
    EXPECT_EQ(capturePatternPresets()[1], MatchingPattern::defaultPattern().pattern);
}

TEST(SessionTokenManager, CapturePresetsMatchTheirOwnPlainRendering) {
    for (const QString& preset : capturePatternPresets()) {
        // The '^' anchors the regex rendering at the start. For example, ^\QA Long
        // Shot\E_\d{4,}\.\w+$ must match "A Long Shot_0000.iiq".
        const TessExtensions::RegularExpression expression(
            QLatin1Char('^') + sessionShared().renderTokens(preset, sampleContent(true)));
        EXPECT_TRUE(expression.hasMatch(sessionShared().renderTokens(preset, sampleContent(false))))
            << preset.toStdString();
    }
}
