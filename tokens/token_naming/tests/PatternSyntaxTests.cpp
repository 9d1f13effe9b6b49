/*
 * Fixes the regular expression that finds tokens in a pattern, and the helpers that split a
 * parameter text and write a token back in canonical form.
 */
#include "tokens/token_naming/PatternSyntax.h"

#include <gtest/gtest.h>

namespace {

using namespace Quillmark;

const QString RS(QChar(0x1E));

TEST(PatternSyntax, TokenExpressionIsTheFortySixCharacterText) {
    const QString expression = QString::fromUtf16(tokenExpressionPattern);
    // Whitespace may surround the contents, a single optional space follows the word-character
    // prefix, and the lazy parameter group stops at the first closing brace.
    EXPECT_EQ(expression, QStringLiteral(R"(\{\s*(?<Prefix>[\w]+) ?(?<Parameters>.*?)\s*\})"));
    EXPECT_EQ(expression.size(), 46);
}

TEST(PatternSyntax, SplittingParameters) {
    struct Case {
        QString text;
        QStringList parameters;
        bool blankSeparated;
    };
    // When RS appears, it alone splits the text. Otherwise each blank splits, so two blanks give
    // an empty middle parameter and a leading blank gives an empty first one.
    const Case cases[] = {
        {"", {""}, false},
        {"shotName", {"shotName"}, false},
        {"a b", {"a", "b"}, true},
        {" word", {"", "word"}, true},
        {"a b" + RS + "c d", {"a b", "c d"}, false},
        {"a" + RS + RS + "b", {"a", "", "b"}, false},
        {RS, {"", ""}, false},
        {"a  b", {"a", "", "b"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitParameters(c.text), c.parameters) << c.text.toStdString();
        EXPECT_EQ(isBlankSeparatedList(c.text), c.blankSeparated) << c.text.toStdString();
    }
}

TEST(PatternSyntax, CanonicalWriter) {
    // A token with no parameters gets no space, while one empty parameter keeps it.
    EXPECT_EQ(writeToken("FileExtension", {}), "{FileExtension}");
    EXPECT_EQ(writeToken("Shot", {"shotName"}), "{Shot shotName}");
    EXPECT_EQ(writeToken("BasicCounter", {"capture", "4"}), "{BasicCounter capture" + RS + "4}");
    EXPECT_EQ(writeToken("Fixed", {""}), "{Fixed }");
}

} // namespace
