/*
 * Tests PatternPresetBox, a reference to a capture, output or user preset written as a "<kind>
 * <value>" string. A table-driven suite parses strings through fromRawValue and checks the kind,
 * identifier, id and normalized raw value. Further tests cover equality, hashing, descriptions and
 * round trips. PresetResolution resolves references to pattern text and display names through a
 * PresetManager from openPresetStore. The BuiltInPresets tests fix the order and content of the
 * built-in capture and output cases.
 */
#include "app/data/presets/CapturePatternPreset.h"
#include "app/data/presets/OutputPatternPreset.h"
#include "app/data/presets/PatternPresetBox.h"
#include "app/data/presets/PresetManager.h"
#include "app/data/presets/PresetStore.h"
#include "app/data/tests/Printers.h"

#include <QSet>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace Tessery;
using Kind = PatternPresetBox::Kind;

namespace {

// One parse row. An empty kind means fromRawValue must reject the text; otherwise the other fields
// give the expected parts, with identifier used by the system kinds and presetID by userDefined.
struct ParseCase {
    const char* name;
    QString text;
    std::optional<Kind> kind;
    QString identifier;
    std::optional<std::int64_t> presetID;
    QString rawValue;
};

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class ReferenceParsing : public ::testing::TestWithParam<ParseCase> {};

// A valid reference is a case-sensitive kind word, exactly one space, then the rest. System kinds
// take any rest without spaces, even an empty or unknown identifier. userDefined needs an ASCII
// decimal int64 with at most one sign, and "+3" is stored as "userDefined 3". Tabs, extra or edge
// spaces, values beyond int64, non-ASCII digits and decimal points are rejected.
TEST_P(ReferenceParsing, ParsesAsTheTableSays) {
    const ParseCase& c = GetParam();
    const auto box = PatternPresetBox::fromRawValue(c.text);
    if (!c.kind) {
        EXPECT_FALSE(box.has_value()) << box->rawValue().toStdString();
        return;
    }
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->kind(), *c.kind);
    EXPECT_EQ(box->identifier(), c.identifier);
    EXPECT_EQ(box->presetID(), c.presetID);
    EXPECT_EQ(box->rawValue(), c.rawValue);
}

// The last argument names each instance after the case's name field, so those names must be unique
// and valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    References, ReferenceParsing,
    ::testing::Values(
        ParseCase{"captureShotFolders",
                  "systemCapture shotFolders",
                  Kind::systemCapture,
                  "shotFolders",
                  {},
                  "systemCapture shotFolders"},
        ParseCase{"outputSessionPath",
                  "systemOutput sessionPath",
                  Kind::systemOutput,
                  "sessionPath",
                  {},
                  "systemOutput sessionPath"},
        ParseCase{
            "captureBogus", "systemCapture bogus", Kind::systemCapture, "bogus", {}, "systemCapture bogus"},
        ParseCase{"outputWithCaptureId",
                  "systemOutput shotFolders",
                  Kind::systemOutput,
                  "shotFolders",
                  {},
                  "systemOutput shotFolders"},
        ParseCase{"captureEmptyIdentifier", "systemCapture ", Kind::systemCapture, "", {}, "systemCapture "},
        ParseCase{"user3", "userDefined 3", Kind::userDefined, "", 3, "userDefined 3"},
        ParseCase{"userPlus3", "userDefined +3", Kind::userDefined, "", 3, "userDefined 3"},
        ParseCase{"userNegative", "userDefined -12", Kind::userDefined, "", -12, "userDefined -12"},
        ParseCase{"userMax", "userDefined 9223372036854775807", Kind::userDefined, "",
                  std::numeric_limits<std::int64_t>::max(), "userDefined 9223372036854775807"},
        ParseCase{"userMin", "userDefined -9223372036854775808", Kind::userDefined, "",
                  std::numeric_limits<std::int64_t>::min(), "userDefined -9223372036854775808"},
        ParseCase{"userBeyondRange", "userDefined 9223372036854775808", {}, "", {}, ""},
        ParseCase{"userLetters", "userDefined x", {}, "", {}, ""},
        ParseCase{"userEmpty", "userDefined ", {}, "", {}, ""},
        ParseCase{"userSignOnly", "userDefined +", {}, "", {}, ""},
        ParseCase{"userTwoSigns", "userDefined +-3", {}, "", {}, ""},
        ParseCase{"userTrailingLetter", "userDefined 3a", {}, "", {}, ""},
        ParseCase{"userArabicDigits", "userDefined \u0663", {}, "", {}, ""},
        ParseCase{"userDecimalPoint", "userDefined 3.0", {}, "", {}, ""},
        ParseCase{"wordAlone", "systemCapture", {}, "", {}, ""},
        ParseCase{"twoSpaces", "systemCapture  shotFolders", {}, "", {}, ""},
        ParseCase{"leadingSpace", " systemCapture shotFolders", {}, "", {}, ""},
        ParseCase{"trailingSpace", "systemCapture shotFolders ", {}, "", {}, ""},
        ParseCase{"identifierWithSpace", "systemCapture shot Folders", {}, "", {}, ""},
        ParseCase{"wrongCase", "SystemCapture shotFolders", {}, "", {}, ""},
        ParseCase{"unknownWord", "systemPreset shotFolders", {}, "", {}, ""},
        ParseCase{"tabSeparated", "systemCapture\tshotFolders", {}, "", {}, ""},
        ParseCase{"empty", "", {}, "", {}, ""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Equality and both hashes follow the normalized raw string, so "+3" and "3" are one key in QSet
// and in std::unordered_set. The same identifier under different system kinds stays distinct, so
// the QSet built from three boxes holds two.
TEST(PatternPresetBox, ReferencesCompareAndHashByTheirString) {
    const auto plus = PatternPresetBox::fromRawValue(QStringLiteral("userDefined +3"));
    const auto plain = PatternPresetBox::fromRawValue(QStringLiteral("userDefined 3"));
    ASSERT_TRUE(plus && plain);
    EXPECT_EQ(*plus, *plain);
    EXPECT_EQ(qHash(*plus), qHash(*plain));
    EXPECT_EQ(std::hash<PatternPresetBox>()(*plus), std::hash<PatternPresetBox>()(*plain));
    EXPECT_NE(PatternPresetBox::systemCapture(QStringLiteral("x")),
              PatternPresetBox::systemOutput(QStringLiteral("x")));
    const QSet<PatternPresetBox> set{*plus, *plain, PatternPresetBox::userDefined(4)};
    EXPECT_EQ(set.size(), 2);
    const std::unordered_set<PatternPresetBox> standard{*plus, *plain};
    EXPECT_EQ(standard.size(), 1u);
}

// Each description names the kind and quotes the identifier or the id.
TEST(PatternPresetBox, Descriptions) {
    EXPECT_EQ(PatternPresetBox::systemCapture(QStringLiteral("bogus")).description(),
              "System Capture Preset 'bogus'");
    EXPECT_EQ(PatternPresetBox::systemOutput(QStringLiteral("sessionPath")).description(),
              "System Output Preset 'sessionPath'");
    EXPECT_EQ(PatternPresetBox::userDefined(3).description(), "User Preset '3'");
}

// Parsing a box's rawValue gives back an equal box for each kind, including a negative id.
TEST(PatternPresetBox, RawValueRoundTrips) {
    for (const PatternPresetBox& box : {PatternPresetBox::systemCapture(QStringLiteral("shotFolders")),
                                        PatternPresetBox::systemOutput(QStringLiteral("recipeFolder")),
                                        PatternPresetBox::userDefined(-7)}) {
        EXPECT_EQ(PatternPresetBox::fromRawValue(box.rawValue()), box);
    }
}

class PresetResolution : public ::testing::Test {
protected:
    // gtest constructs the fixture anew for each test, so every test gets a new manager from
    // openPresetStore.
    std::unique_ptr<PresetManager> manager = openPresetStore();
};

struct BuiltInCase {
    const char* reference;
    std::optional<QString> pattern;
    std::optional<QString> displayName;
};

// These references all parse, but each resolves only to a built-in of its own kind with an exact
// identifier. "systemOutput shotFolders" and unknown, empty or wrong-case identifiers give neither
// pattern nor name.
TEST_F(PresetResolution, BuiltInReferences) {
    const std::vector<BuiltInCase> cases{
        {"systemCapture singleFolder", "{Shot shotName}_{RegexCount 4}{FileExtension}", "Single folder"},
        {"systemCapture shotFolders", "{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}",
         "Subfolders by Shot"},
        {"systemCapture shotFoldersGrouped",
         "{Shot shotSetList}/{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}",
         "Grouped by Category"},
        {"systemOutput sessionPath", "{SessionPath}/{Filename}{OutputExtension jpg}", "Session Path"},
        {"systemOutput recipeGroup", "{OutputPattern}/{Shot shotName}/{Filename}{OutputExtension jpg}",
         "Grouped by Category"},
        {"systemOutput recipeFolder", "{OutputPattern}/{Filename}{OutputExtension jpg}", "Grouped by Recipe"},
        {"systemCapture bogus", std::nullopt, std::nullopt},
        {"systemOutput shotFolders", std::nullopt, std::nullopt},
        {"systemCapture sessionPath", std::nullopt, std::nullopt},
        {"systemCapture ", std::nullopt, std::nullopt},
        {"systemCapture ShotFolders", std::nullopt, std::nullopt},
    };
    for (const BuiltInCase& c : cases) {
        const auto box = PatternPresetBox::fromRawValue(QString::fromUtf8(c.reference));
        ASSERT_TRUE(box.has_value()) << c.reference;
        EXPECT_EQ(box->pattern(*manager), c.pattern) << c.reference;
        EXPECT_EQ(box->displayName(*manager), c.displayName) << c.reference;
    }
}

// A user box resolves through the manager on each call. It returns the saved pattern and name
// while the preset exists, and nothing once it is removed.
TEST_F(PresetResolution, UserReferences) {
    TokenPreset preset = manager->createPreset(PresetKind::capture);
    preset.name = QStringLiteral("Studio");
    preset.pattern = QStringLiteral("{Shot shotName}/{RegexCount 3}{FileExtension}");
    manager->savePreset(preset);
    const PatternPresetBox box = PatternPresetBox::userDefined(*preset.id);
    EXPECT_EQ(box.pattern(*manager), preset.pattern);
    EXPECT_EQ(box.displayName(*manager), QStringLiteral("Studio"));

    manager->removePreset(preset);
    EXPECT_FALSE(box.pattern(*manager).has_value());
    EXPECT_FALSE(box.displayName(*manager).has_value());
}

// The all arrays list the cases in a fixed order. patternPreset finds a case by identifier only
// within its own kind.
TEST(BuiltInPresets, CasesInTheirFixedOrder) {
    QStringList capture;
    for (const auto preset : PatternPresetCases<CapturePatternPreset>::all) {
        capture << identifier(preset);
    }
    EXPECT_EQ(capture, (QStringList{"singleFolder", "shotFolders", "shotFoldersGrouped"}));
    QStringList output;
    for (const auto preset : PatternPresetCases<OutputPatternPreset>::all) {
        output << identifier(preset);
    }
    EXPECT_EQ(output, (QStringList{"sessionPath", "recipeGroup", "recipeFolder"}));
    EXPECT_EQ(patternPreset<OutputPatternPreset>(QStringLiteral("recipeGroup")),
              OutputPatternPreset::recipeGroup);
    EXPECT_FALSE(patternPreset<CapturePatternPreset>(QStringLiteral("recipeGroup")).has_value());
}

// No built-in pattern of either kind may contain the 0x1E character.
TEST(BuiltInPresets, PatternsHoldNoParameterSeparator) {
    for (const auto preset : PatternPresetCases<CapturePatternPreset>::all) {
        EXPECT_FALSE(pattern(preset).contains(QChar(0x1E)));
    }
    for (const auto preset : PatternPresetCases<OutputPatternPreset>::all) {
        EXPECT_FALSE(pattern(preset).contains(QChar(0x1E)));
    }
}

} // namespace
