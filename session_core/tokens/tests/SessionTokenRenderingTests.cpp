/*
 * Checks what session tokens render to, both as plain preview text and, with renderTokenRegex set,
 * as a regular expression fragment. The parameterized table covers every type with the fixture
 * sample. The single tests cover content without a capture file, a file at the capture folder's
 * root, a missing nickname, counters in other contexts, metadata outside session content, quoting
 * of special characters, and a named counter group. In regex mode each value is wrapped by
 * quotedLiteral, so it matches only itself, while matcher tokens such as \d{4,} stay live.
 */
#include "foundation/extensions/RegularExpression.h"
#include "session_core/tokens/FileMetadata.h"
#include "session_core/tokens/RegexCounter.h"
#include "session_core/tokens/SessionRendering.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "session_core/tokens/tests/SessionTokenFixtures.h"
#include "tokens/token_naming/DictionaryTokenContext.h"
#include "tokens/token_naming/EmptyTokenContext.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Keelstone;
using namespace KeelstoneTokensTesting;

namespace {

// The character between a token's parameters, written as '|' in the table.
const QString RS(QChar(0x1E));

// Renders a pattern string through the shared manager. Literal text between tokens comes out
// unchanged in both modes.
QString render(const QString& pattern, const Quillmark::TokenContext& context) {
    return sessionShared().renderTokens(pattern, context);
}

// A written pattern with its expected plain rendering and regex rendering.
struct RenderCase {
    const char* pattern;
    const char* plain;
    const char* regex;
};

// Names the case where the test log shows its parameter.
void PrintTo(const RenderCase& row, std::ostream* out) {
    *out << row.pattern;
}

class SampleRendering : public ::testing::TestWithParam<RenderCase> {};

} // namespace

// Every type in both modes with the preview sample (output pattern "Web", document "Spring").
TEST_P(SampleRendering, RendersInBothModes) {
    const RenderCase& example = GetParam();
    // For example, "{RegexCount 4|frame}" becomes a counter with group name frame.
    const QString pattern = QString::fromUtf8(example.pattern).replace(u'|', RS);
    EXPECT_EQ(render(pattern, sampleContent(false)), QString::fromUtf8(example.plain)) << example.pattern;
    EXPECT_EQ(render(pattern, sampleContent(true)), QString::fromUtf8(example.regex)) << example.pattern;
}

// {FileExtension} renders the file's own ".iiq" in plain mode, but a generic end-anchored \.\w+$
// in regex mode. {OutputExtension raw} quotes the capture file's extension. An unknown metadata
// key such as Lens gives an empty value. Plain RegexWord and OptionalFolder give fixed text
// ("abc123", "Folder/"). A zero-digit counter renders empty in plain mode, but \d{0,} in regex
// mode.
INSTANTIATE_TEST_SUITE_P(
    EveryType, SampleRendering,
    ::testing::Values(
        RenderCase{"{Shot shotName}", "A Long Shot", R"(\QA Long Shot\E)"},
        RenderCase{"{Shot shotNickname}", "A Shot", R"(\QA Shot\E)"},
        RenderCase{"{Shot shotSetList}", "Letters", R"(\QLetters\E)"},
        RenderCase{"{Filename}", "A Long Shot", R"(\QA Long Shot\E)"},
        RenderCase{"{OutputPattern}", "Web", R"(\QWeb\E)"},
        RenderCase{"{ParentFolder}", "A Shot Parent", R"(\QA Shot Parent\E)"},
        RenderCase{"{SessionPath}", "/A Shot Parent", R"(\Q/A Shot Parent\E)"},
        RenderCase{"{FileExtension}", ".iiq", R"(\.\w+$)"},
        RenderCase{"{OutputExtension jpg}", ".jpg", R"(\Q.jpg\E)"},
        RenderCase{"{OutputExtension tif}", ".tif", R"(\Q.tif\E)"},
        RenderCase{"{OutputExtension dng}", ".dng", R"(\Q.dng\E)"},
        RenderCase{"{OutputExtension png}", ".png", R"(\Q.png\E)"},
        RenderCase{"{OutputExtension psd}", ".psd", R"(\Q.psd\E)"},
        RenderCase{"{OutputExtension raw}", ".iiq", R"(\Q.iiq\E)"},
        RenderCase{"{Metadata Rating}", "4", R"(\Q4\E)"},
        RenderCase{"{Metadata ColorTag}", "purple", R"(\Qpurple\E)"},
        RenderCase{"{Metadata Lens}", "", R"(\Q\E)"}, RenderCase{"{DocName}", "Spring", R"(\QSpring\E)"},
        RenderCase{"{RegexWord false}", "abc123", R"((?:\w+))"},
        RenderCase{"{RegexWord true}", "abc123", R"((?:\w+)?)"},
        RenderCase{"{OptionalFolder}", "Folder/", R"((?:[\w ]+\/)?)"},
        RenderCase{"{RegexCount 4}", "0000", R"(\d{4,})"}, RenderCase{"{RegexCount 1}", "0", R"(\d{1,})"},
        RenderCase{"{RegexCount 0}", "", R"(\d{0,})"},
        RenderCase{"{RegexCount 4|frame}", "0000", R"((?<frame>\d{4,}))"},
        RenderCase{"{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}",
                   "A Long Shot/A Long Shot_0000.iiq", R"(\QA Long Shot\E/\QA Long Shot\E_\d{4,}\.\w+$)"},
        RenderCase{"{SessionPath}/{Filename}{OutputExtension jpg}", "/A Shot Parent/A Long Shot.jpg",
                   R"(\Q/A Shot Parent\E/\QA Long Shot\E\Q.jpg\E)"},
        // The literal text of a pattern stays the user's own expression.
        RenderCase{"^{Shot shotName}.*", "^A Long Shot.*", R"(^\QA Long Shot\E.*)"}));

// With no capture file, both extension tokens fall back to ".raw". All file-derived tokens and
// OutputPattern render empty, so only the four '|' remain. In regex mode FileExtension stays
// generic and Filename becomes an empty quote.
TEST(SessionTokenRendering, WithoutACaptureFile) {
    const KeelstoneContent plain(sampleShot());
    EXPECT_EQ(render(QStringLiteral("{OutputExtension raw}"), plain), QStringLiteral(".raw"));
    EXPECT_EQ(render(QStringLiteral("{FileExtension}"), plain), QStringLiteral(".raw"));
    EXPECT_EQ(
        render(QStringLiteral("{Filename}|{ParentFolder}|{SessionPath}|{Metadata Rating}|{OutputPattern}"),
               plain),
        QStringLiteral("||||"));
    const KeelstoneContent regex(sampleShot(), std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_EQ(render(QStringLiteral("{FileExtension}"), regex), QStringLiteral(R"(\.\w+$)"));
    EXPECT_EQ(render(QStringLiteral("{Filename}"), regex), QStringLiteral(R"(\Q\E)"));
}

// A path with no folder gives an empty SessionPath and "/" for ParentFolder. The output path
// therefore starts at "/".
TEST(SessionTokenRendering, FileDirectlyInTheCaptureFolder) {
    const KeelstoneContent content(sampleShot(), fileAt(QStringLiteral("Test.eip")));
    EXPECT_EQ(render(QStringLiteral("{SessionPath}/{Filename}{OutputExtension jpg}"), content),
              QStringLiteral("/Test.jpg"));
    EXPECT_EQ(render(QStringLiteral("{ParentFolder}"), content), QStringLiteral("/"));
}

// A shot built without a nickname renders it as empty text, or as an empty quote in regex mode.
TEST(SessionTokenRendering, ShotWithoutNickname) {
    const Shot shot(3, QStringLiteral("Only A Name"));
    EXPECT_EQ(render(QStringLiteral("{Shot shotNickname}"), KeelstoneContent(shot)), QString());
    EXPECT_EQ(render(QStringLiteral("{Shot shotNickname}"),
                     KeelstoneContent(shot, std::nullopt, std::nullopt, std::nullopt, true)),
              QStringLiteral(R"(\Q\E)"));
}

// Session content and an empty context both render zeros of the given width. A "counter" value in
// the context is padded: 12 gives "0012". A value wider than the digit count is not cut, so 123456
// stays whole.
TEST(SessionTokenRendering, CountersRenderZerosInEverySessionContentAndPadAGivenCounter) {
    EXPECT_EQ(render(QStringLiteral("{RegexCount 4}"), KeelstoneContent(sampleShot())),
              QStringLiteral("0000"));
    EXPECT_EQ(render(QStringLiteral("{RegexCount 4}"), Quillmark::EmptyTokenContext()),
              QStringLiteral("0000"));
    const Quillmark::DictionaryTokenContext counted{{QStringLiteral("counter"), QVariant(qint64(12))}};
    EXPECT_EQ(render(QStringLiteral("{RegexCount 4}"), counted), QStringLiteral("0012"));
    const Quillmark::DictionaryTokenContext large{{QStringLiteral("counter"), QVariant(qint64(123456))}};
    EXPECT_EQ(render(QStringLiteral("{RegexCount 4}"), large), QStringLiteral("123456"));
}

// Metadata is read only from session content. A dictionary holding "Rating" still gives an empty
// value, quoted because renderTokenRegex is true there. A colour tag of none renders as the word
// "none".
TEST(SessionTokenRendering, MetadataNeedsASessionContent) {
    const Quillmark::DictionaryTokenContext dictionary{{QStringLiteral("Rating"), QStringLiteral("5")},
                                                       {QStringLiteral("renderTokenRegex"), true}};
    EXPECT_EQ(Tokens::FileMetadata(QStringLiteral("Rating")).tokenValue(Quillmark::EmptyTokenContext()),
              QString());
    EXPECT_EQ(Tokens::FileMetadata(QStringLiteral("Rating")).tokenValue(dictionary),
              QStringLiteral(R"(\Q\E)"));
    CaptureFile file = sampleFile();
    file.colorTag = ColorTag::none;
    EXPECT_EQ(
        Tokens::FileMetadata(QStringLiteral("ColorTag")).tokenValue(KeelstoneContent(sampleShot(), file)),
        QStringLiteral("none"));
}

// Counters built directly skip the reading checks. Digits of -3 act as 0, giving \d{0,} in regex
// mode and nothing in plain mode. An invalid group name is left out of the expression, while the
// valid "n1" becomes a named group.
TEST(SessionTokenRendering, CounterMadeInCodeNeverBreaksTheExpression) {
    const KeelstoneContent regex(sampleShot(), std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_EQ(Tokens::RegexCounter(-3).tokenValue(regex), QStringLiteral(R"(\d{0,})"));
    EXPECT_EQ(Tokens::RegexCounter(-3).tokenValue(KeelstoneContent(sampleShot())), QString());
    EXPECT_EQ(Tokens::RegexCounter(2, QStringLiteral("bad name")).tokenValue(regex),
              QStringLiteral(R"(\d{2,})"));
    EXPECT_EQ(Tokens::RegexCounter(2, QStringLiteral("n1")).tokenValue(regex),
              QStringLiteral(R"((?<n1>\d{2,}))"));
}

TEST(SessionTokenRendering, NamedCounterGroupCompilesAndCaptures) {
    const KeelstoneContent regex(Shot(1, QStringLiteral("Look")), std::nullopt, std::nullopt, std::nullopt,
                                 true);
    // Renders as \QLook\E_(?<frame>\d{4,})\.\w+$. In "Look_00123.CR3" the group takes all five
    // digits, because the count is a minimum, not a width.
    const QString expression =
        render(QStringLiteral("{Shot shotName}_{RegexCount 4") + RS + QStringLiteral("frame}{FileExtension}"),
               regex);
    const TessExtensions::RegularExpression compiled(expression);
    const auto match = compiled.firstMatch(QStringLiteral("Look_00123.CR3"));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->matchedString(QStringLiteral("frame")), QStringLiteral("00123"));
}

// Names of shots and folders with characters that mean something in an expression match only
// themselves.
TEST(SessionTokenRendering, ValuesAreQuotedLiterally) {
    // A name to put into every token, plus strings its rendering must not match entirely.
    struct Case {
        QString name;
        QStringList others;
    };
    // The cases mix regex metacharacters, a backslash at the end, and names holding \E or \Q…\E,
    // which would end or nest a plain \Q…\E quote.
    const std::vector<Case> cases{
        {QStringLiteral("Smith (Day 1)"), {QStringLiteral("Smith Day 1"), QStringLiteral("Smith (Day 1")}},
        {QStringLiteral("A[1]"), {QStringLiteral("A1"), QStringLiteral("A[2]")}},
        {QStringLiteral("A\\E.*"), {QStringLiteral("A\\Exyz"), QStringLiteral("A"), QStringLiteral("A\\E")}},
        {QStringLiteral("x.y"), {QStringLiteral("xzy"), QStringLiteral("x.yy")}},
        {QStringLiteral("ends\\"), {QStringLiteral("ends"), QStringLiteral("ends\\\\")}},
        {QStringLiteral("\\Q\\E\\\\E"), {QStringLiteral("E"), QStringLiteral("\\Q")}},
        {QStringLiteral("^$|+?{2}"), {QStringLiteral(""), QStringLiteral("^$|+?{2}x")}},
    };
    const QString patterns[] = {QStringLiteral("{Shot shotName}"), QStringLiteral("{Filename}"),
                                QStringLiteral("{ParentFolder}"), QStringLiteral("{OutputPattern}"),
                                QStringLiteral("{DocName}")};
    // The shot name, folder, file name, output pattern and document name all equal the case name,
    // so every pattern in the list should render an expression for that name alone.
    for (const Case& example : cases) {
        const KeelstoneContent content(Shot(1, example.name),
                                       fileAt(example.name + u'/' + example.name + QStringLiteral(".iiq")),
                                       example.name, example.name, true);
        for (const QString& pattern : patterns) {
            const TessExtensions::RegularExpression expression(render(pattern, content));
            EXPECT_TRUE(expression.matchesEntirely(example.name)) << example.name.toStdString();
            for (const QString& other : example.others) {
                EXPECT_FALSE(expression.matchesEntirely(other))
                    << example.name.toStdString() << " matched " << other.toStdString();
            }
        }
        // SessionPath renders the folder with a leading '/', so the expected match is "/" plus the
        // name.
        const TessExtensions::RegularExpression sessionPath(render(QStringLiteral("{SessionPath}"), content));
        EXPECT_TRUE(sessionPath.matchesEntirely(u'/' + example.name)) << example.name.toStdString();
    }
}

TEST(SessionTokenRendering, QuotedLiteralNeutralisesTheQuoteEnd) {
    // Each \E in the text closes the quote, is written as an escaped \\E, and reopens it. For
    // example, A\E.* becomes \QA\E\\E\Q.*\E, and an empty string becomes \Q\E.
    EXPECT_EQ(quotedLiteral(QStringLiteral("a")), QStringLiteral(R"(\Qa\E)"));
    EXPECT_EQ(quotedLiteral(QStringLiteral(R"(A\E.*)")), QStringLiteral(R"(\QA\E\\E\Q.*\E)"));
    EXPECT_EQ(quotedLiteral(QString()), QStringLiteral(R"(\Q\E)"));
}

TEST(SessionTokenRendering, OriginalOutputTypeQuotesTheCaptureExtensionInAnExpression) {
    // The extension ".c+d" holds '.' and '+', which must stay literal: unquoted, ".c+d" would also
    // match "xccd".
    const KeelstoneContent content(sampleShot(), fileAt(QStringLiteral("a/b.c+d")), std::nullopt,
                                   std::nullopt, true);
    const TessExtensions::RegularExpression expression(
        render(QStringLiteral("{OutputExtension raw}"), content));
    EXPECT_TRUE(expression.matchesEntirely(QStringLiteral(".c+d")));
    EXPECT_FALSE(expression.matchesEntirely(QStringLiteral("xccd")));
}
