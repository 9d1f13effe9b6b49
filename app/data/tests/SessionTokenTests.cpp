/*
 * Tests which session tokens each pattern editor offers, the sample content that pattern previews
 * render, and the built-in pattern presets. availableTokens is called with a bool, a
 * MatchingPattern or a TokenPreset, and its result is compared through the tokens' prefixes.
 * previewContent builds a sample shot and capture file from a pattern or preset, an optional
 * document URL and a flag, and the session token manager renders a pattern against it. The preset
 * test decodes every built-in pattern with that manager and encodes it back.
 */
#include "app/data/presets/AvailableTokens.h"
#include "app/data/presets/CapturePatternPreset.h"
#include "app/data/presets/OutputPatternPreset.h"
#include "app/data/presets/PreviewContent.h"
#include "app/data/tests/Printers.h"
#include "session_core/tokens/PatternPresets.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <gtest/gtest.h>

using namespace Tessery;

namespace {

// Prefixes are kept in list order, so the comparisons check the order of the tokens as well as the
// set.
QStringList prefixes(const Quillmark::TokenTypeList& types) {
    QStringList result;
    for (const Quillmark::TokenType* type : types) {
        result << type->prefix();
    }
    return result;
}

// The capture list has seven prefixes and the output list nine. Each output token must also be a
// token UI.
TEST(AvailableTokens, CaptureEditorsOfferSevenOutputEditorsNine) {
    EXPECT_EQ(prefixes(availableTokens(false)),
              (QStringList{"Shot", "RegexCount", "RegexWord", "OptionalFolder", "FileExtension", "DocName",
                           "ParentFolder"}));
    EXPECT_EQ(prefixes(availableTokens(true)),
              (QStringList{"Shot", "Filename", "OutputPattern", "ParentFolder", "OptionalFolder",
                           "SessionPath", "OutputExtension", "Metadata", "DocName"}));
    const Keelstone::MatchingPattern output(1, QStringLiteral("Web"), QString(), true, false);
    // The pattern and the capture preset overloads give the same sizes as the two bool lists, 9
    // and 7.
    EXPECT_EQ(availableTokens(output).size(), 9u);
    const TokenPreset capture{std::nullopt, QStringLiteral("Studio"), PresetKind::capture, QString()};
    EXPECT_EQ(availableTokens(capture).size(), 7u);
    for (const Quillmark::TokenType* type : availableTokens(true)) {
        EXPECT_TRUE(type->isTokenUI()) << type->prefix().toStdString();
    }
}

// The sample shot and file have no ids, and the file's path is built from the nickname and the
// name.
TEST(PreviewContent, SampleShotAndFile) {
    const Keelstone::MatchingPattern pattern(1, QStringLiteral("Web"), QString(), true, false);
    const auto content =
        previewContent(pattern, QUrl::fromLocalFile(QStringLiteral("/shoots/Spring.shotlist")), true);
    EXPECT_FALSE(content.shot.id.has_value());
    EXPECT_EQ(content.shot.name, QStringLiteral("A Long Shot"));
    EXPECT_EQ(content.shot.nickname, QStringLiteral("A Shot"));
    EXPECT_EQ(content.shot.setList, QStringLiteral("Letters"));
    EXPECT_EQ(content.shot.status, Keelstone::ShotStatus::notShot());
    ASSERT_TRUE(content.captureFile.has_value());
    EXPECT_FALSE(content.captureFile->id.has_value());
    EXPECT_EQ(content.captureFile->path, QStringLiteral("A Shot Parent/A Long Shot.iiq"));
    EXPECT_EQ(content.captureFile->fileSize, 1024);
    EXPECT_EQ(content.captureFile->starRating, 4);
    EXPECT_EQ(content.captureFile->colorTag, Keelstone::ColorTag::purple);
    EXPECT_FALSE(content.captureFile->exposureDate.has_value());
    EXPECT_FALSE(content.captureFile->metadataSource.has_value());
    EXPECT_FALSE(content.captureFile->shotlistID.has_value());
    EXPECT_EQ(content.outputPatternName, QStringLiteral("Web"));
    // The document name is the URL's file name without its suffix: "/shoots/Spring.shotlist" gives
    // "Spring".
    EXPECT_EQ(content.documentName, QStringLiteral("Spring"));
    EXPECT_TRUE(content.renderTokenRegex);

    // With no URL, {DocName} renders empty, so the result begins with "/". "Web" comes from the
    // pattern's name and "A Shot" from the nickname.
    const auto rendered = Keelstone::sessionTokenManager().renderTokens(
        QStringLiteral("{DocName}/{OutputPattern}/{Shot shotNickname}"),
        previewContent(pattern, std::nullopt, false));
    EXPECT_EQ(rendered, QStringLiteral("/Web/A Shot"));
}

// A preset gives its own name as the output pattern name, and the false flag turns off regex
// rendering.
TEST(PreviewContent, DocumentNotYetSavedHasNoName) {
    const TokenPreset preset{std::nullopt, QStringLiteral("Studio"), PresetKind::output, QString()};
    const auto content = previewContent(preset, std::nullopt, false);
    EXPECT_FALSE(content.documentName.has_value());
    EXPECT_EQ(content.outputPatternName, QStringLiteral("Studio"));
    EXPECT_FALSE(content.renderTokenRegex);
}

// The built-in presets are pattern strings of the session tokens: they decode into
// tokens and text, encode back unchanged and hold no token the manager does not know.
TEST(BuiltInPresetPatterns, DecodeAndEncodeBackWithTheSessionTokens) {
    // The capture patterns come first. mid(3) below skips them, so that check holds only while
    // there are exactly three.
    QStringList patterns;
    for (const auto preset : PatternPresetCases<CapturePatternPreset>::all) {
        patterns << pattern(preset);
    }
    EXPECT_EQ(patterns, Keelstone::capturePatternPresets());
    for (const auto preset : PatternPresetCases<OutputPatternPreset>::all) {
        patterns << pattern(preset);
    }
    EXPECT_EQ(patterns.mid(3), Keelstone::outputPatternPresets());

    const Quillmark::TokenManager& manager = Keelstone::sessionTokenManager();
    // A "{" left in literal text would be a token the manager did not recognise. Each pattern must
    // also hold at least two tokens and encode back to the identical string.
    for (const QString& text : patterns) {
        const auto items = manager.decode(text);
        int tokens = 0;
        for (const auto& item : items) {
            if (item.isToken()) {
                ++tokens;
            } else {
                EXPECT_FALSE(item.text().contains(u'{')) << text.toStdString();
            }
        }
        EXPECT_GE(tokens, 2) << text.toStdString();
        EXPECT_EQ(manager.encode(items), text);
    }
}

} // namespace
