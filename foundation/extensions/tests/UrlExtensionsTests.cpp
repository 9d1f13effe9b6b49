/*
 * Tests the URL helpers through file URLs and web URLs. The renaming helpers come in pairs: a
 * copying form, such as incrementingCounter, and an in-place form, such as incrementCounter. Each
 * pair is checked to give the same result. The query helpers percent-encode every key and value as
 * a single component, so reserved characters stay inside their own item. The cases also pin down
 * the edge cases: names without an extension, names with several dots, names with a leading dot,
 * and empty maps.
 */
#include "foundation/extensions/UrlExtensions.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace TessExtensions;

namespace {

// Builds the URL from a UTF-8 path, so each expectation compares QUrl objects rather than strings.
// This is also how the space in "c d" gets encoded.
QUrl file(const char* path) {
    return QUrl::fromLocalFile(QString::fromUtf8(path));
}

TEST(UrlExtensions, IncrementingCounterKeepsFolderAndExtension) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"/shoot/Shot.CR3", "/shoot/Shot 1.CR3"},
        {"/shoot/Shot 1.CR3", "/shoot/Shot 2.CR3"},
        {"/shoot/Pattern 9.xml", "/shoot/Pattern 10.xml"},
        {"/shoot/notes", "/shoot/notes 1"},
        {"/shoot/a.b.c", "/shoot/a.b 1.c"},
        {"/shoot/.hidden", "/shoot/.hidden 1"},
    };
    // Each case runs twice, once through the copying form and once through the in-place form, to
    // show they agree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // The counter is read as a number, not digit by digit: "Pattern 9" becomes "Pattern 10".
        // Only the last dot starts the extension, so "a.b.c" becomes "a.b 1.c". A leading dot does
        // not start one, so ".hidden" becomes ".hidden 1".
        EXPECT_EQ(incrementingCounter(file(c.input)), file(c.expected));
        QUrl url = file(c.input);
        incrementCounter(url);
        EXPECT_EQ(url, file(c.expected));
    }
}

TEST(UrlExtensions, RenamingOperations) {
    EXPECT_EQ(filename(file("/a/Shot 1.CR3")), QStringLiteral("Shot 1"));
    EXPECT_EQ(filename(file("/a/notes")), QStringLiteral("notes"));
    // A trailing slash is ignored: a folder URL yields the folder's own name.
    EXPECT_EQ(filename(file("/a/folder/")), QStringLiteral("folder"));

    EXPECT_EQ(replacingLastPathComponent(file("/x/a.CR3"), QStringLiteral("b"), true), file("/x/b.CR3"));
    EXPECT_EQ(replacingLastPathComponent(file("/x/a.CR3"), QStringLiteral("b"), false), file("/x/b"));
    // Keeping the extension adds nothing when the old name had none.
    EXPECT_EQ(replacingLastPathComponent(file("/x/a"), QStringLiteral("b"), true), file("/x/b"));
    QUrl url = file("/x/a.CR3");
    replaceLastPathComponent(url, QStringLiteral("c d"), true);
    EXPECT_EQ(url, file("/x/c d.CR3"));

    EXPECT_EQ(replacingPathExtension(file("/x/a.CR3"), QStringLiteral("xmp")), file("/x/a.xmp"));
    // The new extension may be given with or without its dot; the dot is never doubled.
    EXPECT_EQ(replacingPathExtension(file("/x/a"), QStringLiteral(".xmp")), file("/x/a.xmp"));
    url = file("/x/a.b.CR3");
    replacePathExtension(url, QStringLiteral("jpg"));
    // Only the last extension is replaced, so "a.b.CR3" keeps "a.b".
    EXPECT_EQ(url, file("/x/a.b.jpg"));
}

TEST(UrlExtensions, QueryParametersAreEncodedAsComponents) {
    struct Case {
        QString key;
        QString value;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("q"), QStringLiteral("a b"), QStringLiteral("q=a%20b")},
        {QStringLiteral("q"), QStringLiteral("a&b=c"), QStringLiteral("q=a%26b%3Dc")},
        {QStringLiteral("q"), QStringLiteral("1+1?#x"), QStringLiteral("q=1%2B1%3F%23x")},
        {QStringLiteral("k&=y"), QStringLiteral("v"), QStringLiteral("k%26%3Dy=v")},
        {QStringLiteral("ü"), QStringLiteral("€/~-._"), QStringLiteral("%C3%BC=%E2%82%AC%2F~-._")},
        {QStringLiteral("e"), QStringLiteral(""), QStringLiteral("e=")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(queryParameters(QMap<QString, QString>{{c.key, c.value}}), c.expected);
    }
    // No parameters give an empty string, not a lone separator.
    EXPECT_EQ(queryParameters(QMap<QString, QString>{}), QString());
    // QMap iterates in key order, which is why "a" comes before "b".
    EXPECT_EQ(queryParameters(QMap<QString, QString>{{QStringLiteral("a"), QStringLiteral("1")},
                                                     {QStringLiteral("b"), QStringLiteral("2")}}),
              QStringLiteral("a=1&b=2"));
    // QVariantMap values are turned into text first, so 42 becomes "42".
    EXPECT_EQ(queryParameters(QVariantMap{{QStringLiteral("n"), 42}}), QStringLiteral("n=42"));
}

TEST(UrlExtensions, AppendingQueryParameters) {
    const QUrl base(QStringLiteral("https://example.org/search"));
    EXPECT_EQ(appendingQueryParameters(base, {{QStringLiteral("q"), QStringLiteral("a b")}})
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.org/search?q=a%20b"));
    // An empty map still appends "?".
    EXPECT_EQ(appendingQueryParameters(base, {}).toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.org/search?"));

    // An ampersand in a value stays inside that value.
    const QUrl split = appendingQueryParameters(base, {{QStringLiteral("q"), QStringLiteral("a&b=c")}});
    // Parsing the result back shows the encoded "&" and "=" did not split the item.
    const QUrlQuery query(split);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a&b=c"));

    // An existing query is extended and a fragment stays last.
    const QUrl withQuery(QStringLiteral("https://example.org/p?x=1#top"));
    // The new item joins the existing query with "&", before the "#top" fragment.
    EXPECT_EQ(appendingQueryParameters(withQuery, {{QStringLiteral("y"), QStringLiteral("2")}})
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://example.org/p?x=1&y=2#top"));
}

} // namespace
