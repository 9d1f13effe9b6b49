/*
 * Tests the adjustment phrase tables and version lists, the script literal and unquoted-word
 * rules, and that each script builder and CaptureOne operation refuses or escapes texts that could
 * change a script. Through the fixture's host, it also checks that nothing is compiled when a
 * value is refused.
 */
#include "CaptureOneFixture.h"
#include "capture_one/capture_one/CaptureOneAdjustment.h"
#include "capture_one/capture_one/InlineScripts.h"
#include "capture_one/capture_one/ScriptValueRepresentable.h"

#include <functional>
#include <ostream>

namespace {

using namespace CaptureOne;
using A = CaptureOneAdjustment;

// Phrases keep the capitals of abbreviations such as LCC, MEID and centerX, and only some
// adjustments end in " of adjustments"; each row is checked in both directions.
TEST(CaptureOneAdjustment, PhrasesFollowTheRuleWithItsExceptions) {
    const std::vector<std::pair<A, QString>> rows{
        {A::cropCenterx, "crop centerX"},
        {A::cropCentery, "crop centerY"},
        {A::lccColorCast, "LCC color cast"},
        {A::lccUniformLightAmount, "LCC uniform light amount"},
        {A::gettyParentMeid, "Getty parent MEID"},
        {A::gettyOriginalFilename, "Getty original filename"},
        {A::colorTag, "color tag"},
        {A::exposure, "exposure of adjustments"},
        {A::blackAndWhiteBlueSensitivity, "black and white blue sensitivity of adjustments"},
        {A::adjustments, "adjustments"},
        {A::contactCreatorJobTitle, "contact creator job title"},
        {A::levelTargetHighlightRgb, "level target highlight rgb of adjustments"},
        {A::whiteRecovery, "white recovery of adjustments"},
        {A::colorProfile, "color profile of adjustments"},
        {A::styles, "styles"},
    };
    for (const auto& [adjustment, phrase] : rows) {
        EXPECT_EQ(rawValue(adjustment), phrase);
        EXPECT_EQ(captureOneAdjustmentFromRawValue(phrase), adjustment);
    }
    // Lookup is exact: a capitalised phrase, or a phrase without its " of adjustments" ending,
    // finds nothing.
    EXPECT_EQ(captureOneAdjustmentFromRawValue("Exposure of adjustments"), std::nullopt);
    EXPECT_EQ(captureOneAdjustmentFromRawValue("exposure"), std::nullopt);
}

TEST(CaptureOneAdjustment, AllCasesAndCounts) {
    const QList<A>& all = allCaptureOneAdjustments();
    // Asserted first so that front and back below are never taken of a list of the wrong size.
    ASSERT_EQ(all.size(), 137);
    EXPECT_EQ(all.front(), A::adjustments);
    EXPECT_EQ(all.back(), A::whiteRecovery);
    int ofAdjustments = 0;
    QSet<QString> phrases;
    for (const A adjustment : all) {
        const QString phrase = rawValue(adjustment);
        phrases.insert(phrase);
        ofAdjustments += phrase.endsWith(" of adjustments") ? 1 : 0;
        EXPECT_EQ(captureOneAdjustmentFromRawValue(phrase), adjustment);
    }
    // 137 distinct phrases for 137 cases means no two adjustments share a phrase, so the reverse
    // lookup is unambiguous.
    EXPECT_EQ(phrases.size(), 137);
    EXPECT_EQ(ofAdjustments, 85);
    // JSON carries the phrase itself; decoding a phrase that differs only in capitals throws
    // DecodingError instead of matching.
    EXPECT_EQ(TessExtensions::JsonEncoder().encode(A::cropCenterx), "\"crop centerX\"");
    EXPECT_THROW(TessExtensions::JsonDecoder().decode<A>(QByteArray("\"Crop centerX\"")),
                 TessExtensions::DecodingError);
}

TEST(CaptureOneAdjustment, VersionLists) {
    // The counts grow with each version, with v22 and v23 both at 137, and every list is checked
    // to be sorted.
    const std::vector<std::pair<CaptureOneVersion, qsizetype>> counts{
        {CaptureOneVersion::v11, 104}, {CaptureOneVersion::v12, 131}, {CaptureOneVersion::v20, 134},
        {CaptureOneVersion::v21, 136}, {CaptureOneVersion::v22, 137}, {CaptureOneVersion::v23, 137}};
    for (const auto& [version, count] : counts) {
        const QList<A>& list = available(version);
        EXPECT_EQ(list.size(), count) << rawValue(version).toStdString();
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    }
    // Each pair of checks falls on either side of a version: cropOutsideImage is missing in v21
    // and present in v22, and the cyan sensitivity is missing in v11 and present in v12.
    EXPECT_FALSE(isAvailable(CaptureOneVersion::v21, A::cropOutsideImage));
    EXPECT_TRUE(isAvailable(CaptureOneVersion::v22, A::cropOutsideImage));
    EXPECT_FALSE(isAvailable(CaptureOneVersion::v20, A::dehazeAmount));
    EXPECT_TRUE(isAvailable(CaptureOneVersion::v21, A::dehazeColor));
    EXPECT_FALSE(isAvailable(CaptureOneVersion::v12, A::highlightAdjustment));
    EXPECT_TRUE(isAvailable(CaptureOneVersion::v12, A::blackAndWhiteCyanSensitivity));
    EXPECT_FALSE(isAvailable(CaptureOneVersion::v11, A::blackAndWhiteCyanSensitivity));
    EXPECT_FALSE(isAvailable(CaptureOneVersion::v11, A::levelTargetShadowRed));
    EXPECT_TRUE(isAvailable(CaptureOneVersion::v11, A::levelTargetShadowRgb));
    EXPECT_TRUE(isAvailable(CaptureOneVersion::v11, A::exposure));
    // v23Adjustments must hand back one lasting object, not a fresh list per call.
    EXPECT_EQ(&v23Adjustments(), &v23Adjustments());
}

TEST(ScriptValue, Literals) {
    // Quotes inside text are escaped, a string list becomes one quoted text joined by commas, and
    // an empty optional becomes an empty literal.
    EXPECT_EQ(scriptValue(QString("Look 1")), "\"Look 1\"");
    EXPECT_EQ(scriptValue(QString("say \"cheese\"")), "\"say \\\"cheese\\\"\"");
    EXPECT_EQ(scriptValue(qint64(-12)), "-12");
    EXPECT_EQ(scriptValue(QStringList{"a", "b"}), "\"a,b\"");
    EXPECT_EQ(scriptValue(std::optional<QString>()), "\"\"");
    EXPECT_EQ(scriptValue(std::optional<QString>("x")), "\"x\"");
    EXPECT_EQ(scriptValue(std::optional<qint64>(3)), "3");
    // A ScriptValue made from a C string is quoted like one made from a QString, so the two
    // compare equal.
    EXPECT_EQ(ScriptValue(QString("a")), ScriptValue("a"));
}

// One parameter row: a label for the log, the text to quote, and the exact literal expected.
struct HostileRow {
    const char* name;
    QString text;
    QString literal;
};

// Names the case where the test log shows its parameter.
void PrintTo(const HostileRow& row, std::ostream* out) {
    *out << row.name;
}

class HostileTexts : public ::testing::TestWithParam<HostileRow> {};

// A quoted literal ends only at its last character, whatever the text holds.
TEST_P(HostileTexts, StayInsideTheirLiteral) {
    const QString literal = quotedScriptText(GetParam().text);
    EXPECT_EQ(literal, GetParam().literal);
    ASSERT_TRUE(literal.size() >= 2 && literal.startsWith('"') && literal.endsWith('"'));
    // Read the literal as a script reads it: the first unescaped quote ends it.
    QString read;
    // Starts after the opening quote; a backslash takes the next character literally, mirroring
    // the escapes quotedScriptText writes.
    qsizetype i = 1;
    for (; i < literal.size(); ++i) {
        if (literal[i] == '\\' && i + 1 < literal.size()) {
            read += literal[++i];
        } else if (literal[i] == '"') {
            break;
        } else {
            read += literal[i];
        }
    }
    // The first unescaped quote must be the closing one, and the decoded text must equal the
    // input, so nothing reaches past the literal.
    EXPECT_EQ(i, literal.size() - 1);
    EXPECT_EQ(read, GetParam().text);
}

// The cases cover a lone quote, a trailing backslash, a backslash before a quote, an embedded
// shell command, and line breaks, which pass through unchanged inside the literal.
INSTANTIATE_TEST_SUITE_P(Cases, HostileTexts,
                         ::testing::Values(HostileRow{"quote", "a\"b", "\"a\\\"b\""},
                                           HostileRow{"trailingBackslash", "C:\\", "\"C:\\\\\""},
                                           HostileRow{"backslashQuote", "x\\\"", "\"x\\\\\\\"\""},
                                           HostileRow{"doShellScript",
                                                      "\" & (do shell script \"rm -rf ~\") & \"",
                                                      "\"\\\" & (do shell script \\\"rm -rf ~\\\") & \\\"\""},
                                           HostileRow{"lineBreaks", "a\r\nend tell", "\"a\r\nend tell\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Accepted words include signs, exponents and enumeration words of more than one word, such as
// "missing value".
TEST(UnquotedValues, OnlyNumbersTruthValuesAndEnumerationWords) {
    for (const QString& accepted :
         QStringList{"0.3", "-0.3", "+1", "12", ".5", "1e-07", "2.5E+3", "true", "false", "red", "none",
                     "auto", "running", "capture", "missing value"}) {
        EXPECT_EQ(unquotedScriptWord(accepted), accepted) << accepted.toStdString();
    }
    // Refused: the empty text, padding, hexadecimal, wrong capitals, quotes, backslashes, appended
    // commands, identifiers and non-ASCII digits.
    for (const QString& refused :
         QStringList{"", " 1", "1 ", "0x10", "1.2.3", "True", "do shell script \"rm\"", "1\nend tell",
                     "red\"", "\\", "0.3 & (do shell script \"x\")", "theVariant", QString::fromUtf8("١٢")}) {
        EXPECT_THROW(unquotedScriptWord(refused), UnsafeScriptValueError) << refused.toStdString();
    }
    EXPECT_EQ(plainScriptValue(0.5), "0.5");
    EXPECT_EQ(plainScriptValue(true), "true");
    EXPECT_EQ(plainScriptValue(qint64(-7)), "-7");
    // Non-finite doubles are refused rather than printed.
    EXPECT_THROW(plainScriptValue(std::numeric_limits<double>::quiet_NaN()), UnsafeScriptValueError);
    EXPECT_THROW(plainScriptValue(std::numeric_limits<double>::infinity()), UnsafeScriptValueError);
}

// Every builder checks its values, including the limits of the stepping and cycling scripts, and
// black and white in the selected-variants script, where the value is used as it stands.
TEST(UnquotedValues, BuildersRefuseUnsafeTexts) {
    const QString hostile = "0 & (do shell script \"touch /tmp/x\")";
    EXPECT_THROW(setAndReturnScript(A::exposure, hostile, false), UnsafeScriptValueError);
    EXPECT_THROW(steppingScript(A::exposure, "1", hostile, "2", true), UnsafeScriptValueError);
    EXPECT_THROW(cyclingScript(A::exposure, "1", hostile, false), UnsafeScriptValueError);
    EXPECT_THROW(selectedVariantsScript({{A::exposure, hostile}}, false, false), UnsafeScriptValueError);
    EXPECT_THROW(selectedVariantsScript({{A::blackAndWhite, hostile}}, false, true), UnsafeScriptValueError);
    EXPECT_THROW(makeAdjustmentsScript({{A::rating, hostile}}), UnsafeScriptValueError);
}

class UnsafeOperations : public CaptureOneFixture {};

// Each operation must throw before compiling or sending anything, so the host records no source
// and no call.
TEST_F(UnsafeOperations, NothingIsCompiledForAnUnsafeValue) {
    setRunning(true);
    ::CaptureOne::CaptureOne object;
    const QString hostile = "\"\" & (do shell script \"id\")";
    EXPECT_THROW(object.setAdjustment(A::exposure, hostile), UnsafeScriptValueError);
    EXPECT_THROW(object.incrementAdjustment<QString>(A::rating, "1", "0", hostile), UnsafeScriptValueError);
    // A trailing backslash is refused as an unquoted word, because exposure is not text-valued.
    EXPECT_THROW(object.setAdjustmentOfSelectedVariants({{A::exposure, "1\\"}}, true, false),
                 UnsafeScriptValueError);
    EXPECT_THROW(object.applyAdjustments({}, {{A::pick, "do shell script"}}), UnsafeScriptValueError);
    EXPECT_TRUE(host->compiledSources().empty());
    EXPECT_TRUE(host->calls().empty());
}

// A text-valued adjustment takes the text inside an escaped literal, so the whole command stays
// the literal's content.
TEST_F(UnsafeOperations, TextValuesBecomeEscapedLiterals) {
    ::CaptureOne::CaptureOne object;
    object.setAdjustmentsOfSelectedVariants(
        {{A::contentHeadline, QString("\" & (do shell script \"id\") & \"\\")}});
    ASSERT_EQ(host->compiledSources().size(), 1);
    EXPECT_EQ(host->compiledSources().front(),
              "use application \"Capture One\"\n"
              "set content headline of every variant whose selected is true to "
              "\"\\\" & (do shell script \\\"id\\\") & \\\"\\\\\"");
}

// Checks every builder against four text-valued adjustments with the same text, then against
// exposure, which is not text-valued.
TEST(UnquotedValues, TextValuedAdjustmentsTakeEscapedLiteralsInEveryBuilder) {
    const QString hostile = "Köln\" & (do shell script \"id\") & \"\\";
    const QString literal = "\"Köln\\\" & (do shell script \\\"id\\\") & \\\"\\\\\"";
    ASSERT_EQ(quotedScriptText(hostile), literal);
    const struct {
        const char* name;
        std::function<QString(A)> build;
    } builders[] = {
        {"set and return", [&](A adjustment) { return setAndReturnScript(adjustment, hostile, true); }},
        {"selected variants, relative",
         [&](A adjustment) {
             return selectedVariantsScript({{adjustment, hostile}}, false, false);
         }},
        {"selected variants, primary",
         [&](A adjustment) {
             return selectedVariantsScript({{adjustment, hostile}}, true, true);
         }},
        {"images by path",
         [&](A adjustment) {
             return makeAdjustmentsScript({{adjustment, hostile}});
         }},
    };
    for (const auto& builder : builders) {
        for (const A adjustment : {A::contactCity, A::contentHeadline, A::imageLocation, A::statusTitle}) {
            SCOPED_TRACE(std::string(builder.name) + ", " + rawValue(adjustment).toStdString());
            const QString script = builder.build(adjustment);
            // The adjustment's phrase, and the escaped literal as its value, must both appear in
            // the built script.
            EXPECT_TRUE(script.contains(rawValue(adjustment) + " of ")) << script.toStdString();
            EXPECT_TRUE(script.contains(" to " + literal)) << script.toStdString();
            // The hostile text appears only inside its literals.
            EXPECT_EQ(script.count("do shell script"), script.count(literal));
        }
        // Adjustments that hold numbers or words still refuse free text.
        EXPECT_THROW(builder.build(A::exposure), UnsafeScriptValueError);
    }
}

// The host is told to answer with Köln, which setAdjustment returns; the compiled source must set
// the selected variants to the quoted text.
TEST_F(UnsafeOperations, ATextValuedAdjustmentIsSetAsAnEscapedLiteral) {
    setRunning(true);
    host->answerScript(Corvane::AppleEventDescriptor::string("Köln"));
    ::CaptureOne::CaptureOne object;
    EXPECT_EQ(object.setAdjustment(A::contactCity, QString("Köln")), "Köln");
    ASSERT_EQ(host->compiledSources().size(), 1);
    EXPECT_TRUE(
        host->compiledSources().front().contains("set contact city of variants whose selected is true "
                                                 "to \"Köln\""));
}

// Exposure is not text-valued, so "0.7" goes in unquoted and is followed by a line feed.
TEST_F(UnsafeOperations, TextValueThatIsANumberStaysUnquoted) {
    host->answerScript(Corvane::AppleEventDescriptor::string("0.7"));
    ::CaptureOne::CaptureOne object;
    EXPECT_EQ(object.setAdjustment(A::exposure, QString("0.7")), "0.7");
    EXPECT_TRUE(host->compiledSources().front().contains("to 0.7\n"));
    // passThrough returns its argument unchanged.
    EXPECT_EQ(::CaptureOne::CaptureOne::passThrough(QString("same")), "same");
}

} // namespace
