/*
 * Runs table-driven checks of string helpers: counter incrementing, the CounterFormat that formats
 * its number, camel-case splitting, number padding, expression substrings, quoting, trimming and
 * path extensions. Where a helper has both a copying and an in-place form, both run on each case
 * and must agree.
 */
#include "foundation/extensions/CounterFormat.h"
#include "foundation/extensions/StringExtensions.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace TessExtensions;

namespace {

// Holds the input and expected output for helpers that take one string.
struct Pair {
    QString input;
    QString expected;
};

TEST(StringExtensions, IncrementingCounterWithDefaults) {
    // With defaults, a trailing number after a space is raised by one, and anything else gets " 1"
    // appended. "Pattern 007" shows the number is rewritten without its zeros. "Pattern1" and
    // "Shot 2 B" append because no number follows a delimiter at the end.
    const std::vector<Pair> cases = {
        {QStringLiteral("Pattern"), QStringLiteral("Pattern 1")},
        {QStringLiteral("Pattern 1"), QStringLiteral("Pattern 2")},
        {QStringLiteral("Pattern 9"), QStringLiteral("Pattern 10")},
        {QStringLiteral("Pattern 007"), QStringLiteral("Pattern 8")},
        {QStringLiteral("Pattern1"), QStringLiteral("Pattern1 1")},
        {QStringLiteral("Shot 2 B"), QStringLiteral("Shot 2 B 1")},
        {QStringLiteral(""), QStringLiteral(" 1")},
        {QStringLiteral("Recipe"), QStringLiteral("Recipe 1")},
        // Does not read as a 64-bit integer: the start number is appended.
        {QStringLiteral("Big 99999999999999999999"), QStringLiteral("Big 99999999999999999999 1")},
        // Raising it would overflow: likewise.
        {QStringLiteral("Max 9223372036854775807"), QStringLiteral("Max 9223372036854775807 1")},
        {QStringLiteral("Max 9223372036854775806"), QStringLiteral("Max 9223372036854775807")},
    };
    // The last two cases straddle the 64-bit limit. ...806 plus 1 reaches exactly the maximum and
    // is written, while the maximum plus 1 would overflow and falls back to appending.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(incrementingCounter(c.input), c.expected);
        QString inPlace = c.input;
        incrementCounter(inPlace);
        EXPECT_EQ(inPlace, c.expected);
    }
}

TEST(StringExtensions, IncrementingCounterWithOtherArguments) {
    struct Case {
        QString input;
        std::int64_t start;
        std::int64_t step;
        QString format;
        QString delimiter;
        QString expected;
    };
    // The number is read back as decimal whatever the format. With %x, '9' becomes 10 and prints
    // as 'a', but "ff" does not read as a number, so the start value is appended. In "#%d%%" the
    // "%%" prints one percent sign, and a step of -3 counts 10 down to 7.
    const std::vector<Case> cases = {
        {QStringLiteral("Take"), 1, 1, QStringLiteral("%03d"), QStringLiteral("_"),
         QStringLiteral("Take_001")},
        {QStringLiteral("Take_009"), 1, 1, QStringLiteral("%03d"), QStringLiteral("_"),
         QStringLiteral("Take_010")},
        {QStringLiteral("Take_5"), 1, 5, QStringLiteral("%d"), QStringLiteral("_"),
         QStringLiteral("Take_10")},
        {QStringLiteral("Take"), 0, 1, QStringLiteral("#%d%%"), QStringLiteral("-"),
         QStringLiteral("Take-#0%")},
        {QStringLiteral("v 10"), 1, -3, QStringLiteral("%d"), QStringLiteral(" "), QStringLiteral("v 7")},
        {QStringLiteral("x ff"), 1, 1, QStringLiteral("%x"), QStringLiteral(" "), QStringLiteral("x ff 1")},
        {QStringLiteral("x 9"), 1, 1, QStringLiteral("%x"), QStringLiteral(" "), QStringLiteral("x a")},
        // The delimiter is an expression: "." matches the "b", which then does not read as a number.
        {QStringLiteral("ab3"), 1, 1, QStringLiteral("%d"), QStringLiteral("."), QStringLiteral("ab3.1")},
        {QStringLiteral("a.3"), 1, 1, QStringLiteral("%d"), QStringLiteral("."), QStringLiteral("a.4")},
        // A delimiter that does not compile finds nothing.
        {QStringLiteral("a(2"), 1, 1, QStringLiteral("%d"), QStringLiteral("("), QStringLiteral("a(2(1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString() + " / " + c.format.toStdString());
        EXPECT_EQ(incrementingCounter(c.input, c.start, c.step, c.format, c.delimiter), c.expected);
    }
}

TEST(CounterFormat, RejectsAnythingButOneIntegerConversion) {
    // A valid format holds exactly one integer conversion. These are refused by both the
    // CounterFormat constructor and incrementingCounter: no conversion, two of them, a non-integer
    // type, a '*' width or precision, a positional index, a lone trailing '%', and an oversized
    // width such as 9999.
    const std::vector<QString> bad = {
        QStringLiteral(""),       QStringLiteral("plain"), QStringLiteral("%s"),      QStringLiteral("%d%d"),
        QStringLiteral("%n"),     QStringLiteral("%f"),    QStringLiteral("%*d"),     QStringLiteral("%.*d"),
        QStringLiteral("%"),      QStringLiteral("%%"),    QStringLiteral("%1$d"),    QStringLiteral("%d %s"),
        QStringLiteral("%9999d"), QStringLiteral("%@"),    QStringLiteral("%lld%%%"), QStringLiteral("%p"),
    };
    for (const auto& format : bad) {
        SCOPED_TRACE(format.toStdString());
        EXPECT_THROW(CounterFormat{format}, CounterFormatError);
        EXPECT_THROW(incrementingCounter(QStringLiteral("a"), 1, 1, format), CounterFormatError);
    }
}

TEST(CounterFormat, FormatsSixtyFourBitValues) {
    struct Case {
        QString format;
        std::int64_t value;
        QString expected;
    };
    // The value is 64-bit whatever length modifier is written, so plain %d prints the maximum too.
    // Flags (+, -, # and zero padding) take effect, and text around the conversion, including
    // non-ASCII, is kept.
    const std::vector<Case> cases = {
        {QStringLiteral("%01d"), 8, QStringLiteral("8")},
        {QStringLiteral("%04d"), 42, QStringLiteral("0042")},
        {QStringLiteral("%ld"), std::numeric_limits<std::int64_t>::max(),
         QStringLiteral("9223372036854775807")},
        {QStringLiteral("%d"), std::numeric_limits<std::int64_t>::max(),
         QStringLiteral("9223372036854775807")},
        {QStringLiteral("%+d"), 3, QStringLiteral("+3")},
        {QStringLiteral("%-3d|"), 3, QStringLiteral("3  |")},
        {QStringLiteral("%#X"), 255, QStringLiteral("0XFF")},
        {QStringLiteral("Ünïcode %d €"), -1, QStringLiteral("Ünïcode -1 €")},
        {QStringLiteral("100%% %i"), 5, QStringLiteral("100% 5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        EXPECT_EQ(CounterFormat(c.format).format(c.value), c.expected);
    }
}

TEST(StringExtensions, CamelCaps) {
    // The expected values show one space, inserted before the first upper- or title-case letter
    // after the start. "URLPath" splits only after its first letter, a capital at index 0 gets
    // nothing, and "Tag" after the emoji still gets its space.
    const std::vector<Pair> cases = {
        {QStringLiteral("Rating"), QStringLiteral("Rating")},
        {QStringLiteral("ColorTag"), QStringLiteral("Color Tag")},
        {QStringLiteral("colorTag"), QStringLiteral("color Tag")},
        {QStringLiteral("ATest"), QStringLiteral("A Test")},
        {QStringLiteral("URLPath"), QStringLiteral("U RLPath")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("A"), QStringLiteral("A")},
        {QStringLiteral("ÄpfelÖl"), QStringLiteral("Äpfel Öl")},
        {QStringLiteral("\U0001F600Tag"), QStringLiteral("\U0001F600 Tag")},
        {QStringLiteral("ǅemal"), QStringLiteral("ǅemal")},
        {QStringLiteral("xǅ"), QStringLiteral("x ǅ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(camelCaps(c.input), c.expected);
    }
}

TEST(StringExtensions, PaddingNumbers) {
    struct Case {
        QString input;
        std::int64_t length;
        QString pad;
        QString expected;
    };
    // Each run of digits shorter than the length gets the pad string prepended once per missing
    // digit: '7' padded to 3 needs two copies, giving "abab7". Runs already long enough are kept,
    // so "NEF" is untouched while "CR3" becomes "CR0003". A negative length changes nothing.
    const std::vector<Case> cases = {
        {QStringLiteral("IMG_12.CR3"), 4, QStringLiteral("0"), QStringLiteral("IMG_0012.CR0003")},
        {QStringLiteral("IMG_12.NEF"), 4, QStringLiteral("0"), QStringLiteral("IMG_0012.NEF")},
        {QStringLiteral("a1b22"), 4, QStringLiteral("0"), QStringLiteral("a0001b0022")},
        {QStringLiteral("12345"), 4, QStringLiteral("0"), QStringLiteral("12345")},
        {QStringLiteral("x7"), 3, QStringLiteral("ab"), QStringLiteral("xabab7")},
        {QStringLiteral("none"), 3, QStringLiteral("0"), QStringLiteral("none")},
        {QStringLiteral("\U0001F600 5"), 2, QStringLiteral("0"), QStringLiteral("\U0001F600 05")},
        {QStringLiteral("7"), -2, QStringLiteral("0"), QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(paddingNumbers(c.input, c.length, c.pad), c.expected);
        QString inPlace = c.input;
        padNumbers(inPlace, c.length, c.pad);
        EXPECT_EQ(inPlace, c.expected);
    }
}

TEST(StringExtensions, SubstringForExpression) {
    struct Case {
        QString expression;
        std::optional<QString> expected;
    };
    const QString text = QStringLiteral("abc123");
    // With one group the group is returned, so "c(x)?" gives nothing even though 'c' matched,
    // while "c()" gives an empty string. A pattern that does not compile also gives nothing.
    const std::vector<Case> cases = {
        {QStringLiteral("(\\d+)"), QStringLiteral("123")},
        {QStringLiteral("\\d+"), QStringLiteral("123")},
        {QStringLiteral("(a)(b)"), QStringLiteral("ab")},
        {QStringLiteral("("), std::nullopt},
        {QStringLiteral("z"), std::nullopt},
        {QStringLiteral("c(x)?"), std::nullopt},
        {QStringLiteral("c()"), QStringLiteral("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression.toStdString());
        EXPECT_EQ(substring(text, c.expression), c.expected);
    }
}

TEST(StringExtensions, MatchesRegex) {
    EXPECT_TRUE(matches(QStringLiteral("IMG_0001.CR3"), QStringLiteral("\\.CR3$")));
    EXPECT_FALSE(matches(QStringLiteral("IMG_0001.NEF"), QStringLiteral("\\.CR3$")));
    // "((" does not compile, and that reads as no match rather than an error.
    EXPECT_FALSE(matches(QStringLiteral("(("), QStringLiteral("((")));
}

TEST(StringExtensions, QuotedFormEscapesQuotesAndBackslashes) {
    // Each backslash is doubled and each quote gets a backslash before the whole text is wrapped
    // in quotes.
    const std::vector<Pair> cases = {
        {QStringLiteral("a"), QStringLiteral("\"a\"")},
        {QStringLiteral(""), QStringLiteral("\"\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \\\"hi\\\"\"")},
        {QStringLiteral("C:\\dir"), QStringLiteral("\"C:\\\\dir\"")},
        // Without escaping the backslash this would end the quoted form early.
        {QStringLiteral("end\\"), QStringLiteral("\"end\\\\\"")},
        {QStringLiteral("\\\""), QStringLiteral("\"\\\\\\\"\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(quotedForm(c.input), c.expected);
    }
}

TEST(StringExtensions, MinifiedAndTrimming) {
    // minified drops only '\n', so the '\r' of a CRLF pair stays. trimmingWhiteSpace strips
    // spaces, tabs and Unicode spaces such as no-break and em spaces, but leaves line breaks, so
    // text framed by '\n' is unchanged.
    EXPECT_EQ(minified(QStringLiteral("a\nb\r\nc\n")), QStringLiteral("ab\rc"));
    EXPECT_EQ(trimmingWhiteSpace(QStringLiteral(" \t a b \t ")), QStringLiteral("a b"));
    EXPECT_EQ(trimmingWhiteSpace(QStringLiteral("\n a \n")), QStringLiteral("\n a \n"));
    EXPECT_EQ(trimmingWhiteSpace(QStringLiteral("\u00A0x\u2003")), QStringLiteral("x"));
    EXPECT_EQ(trimmingWhiteSpace(QStringLiteral("  ")), QStringLiteral(""));
}

TEST(StringExtensions, PathExtensions) {
    struct Case {
        QString text;
        QString extension;
        QString deleted;
    };
    // The extension is what follows the last dot. A leading dot counts, so ".hidden" has the
    // extension "hidden" and nothing remains once it is deleted.
    const std::vector<Case> cases = {
        {QStringLiteral("a.b.c"), QStringLiteral("c"), QStringLiteral("a.b")},
        {QStringLiteral("name"), QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("name."), QStringLiteral(""), QStringLiteral("name")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden"), QStringLiteral("")},
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(pathExtension(c.text), c.extension);
        EXPECT_EQ(deletingPathExtension(c.text), c.deleted);
        QString inPlace = c.text;
        deletePathExtension(inPlace);
        EXPECT_EQ(inPlace, c.deleted);
    }
    // A leading dot on the extension is optional both when appending and when testing. The test is
    // case-sensitive, and a second dot makes it fail.
    EXPECT_EQ(appendingPathExtension(QStringLiteral("a"), QStringLiteral(".CR3")), QStringLiteral("a.CR3"));
    EXPECT_EQ(appendingPathExtension(QStringLiteral("a"), QStringLiteral("CR3")), QStringLiteral("a.CR3"));
    QString name = QStringLiteral("b");
    appendPathExtension(name, QStringLiteral("xmp"));
    EXPECT_EQ(name, QStringLiteral("b.xmp"));

    EXPECT_TRUE(hasPathExtension(QStringLiteral("x.CR3"), QStringLiteral(".CR3")));
    EXPECT_TRUE(hasPathExtension(QStringLiteral("x.CR3"), QStringLiteral("CR3")));
    EXPECT_FALSE(hasPathExtension(QStringLiteral("x.CR3"), QStringLiteral("cr3")));
    EXPECT_FALSE(hasPathExtension(QStringLiteral("x.CR3"), QStringLiteral("..CR3")));
}

} // namespace
