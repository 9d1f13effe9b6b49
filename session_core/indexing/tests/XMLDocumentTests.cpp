/*
 * Tests the XML helpers. parseXML turns bytes into a document or throws a notXML MetadataFileError
 * naming the file, including for nesting past 256 levels. firstTextValue returns the text of the
 * first XPath match: an attribute's value, or all text below an element joined in order, or
 * nullopt when nothing matches. readMetadataFile returns a file's bytes and refuses missing paths,
 * folders and files over maximumMetadataFileSize.
 */
#include "session_core/indexing/MetadataFileError.h"
#include "session_core/indexing/XMLDocument.h"
#include "session_core/indexing/tests/IndexingFixtures.h"

#include <gtest/gtest.h>

using namespace Keelstone;
using IndexingTesting::FixtureFolder;

TEST(XMLDocumentTests, FirstTextValueReadsAttributesAndElementText) {
    const auto document = parseXML(QByteArrayLiteral("<a><b x='1'>one<c>two</c></b><b x='2'>three</b></a>"),
                                   QStringLiteral("test.xml"));
    // Only the first match counts, so of x='1' and x='2' the result is "1".
    EXPECT_EQ(firstTextValue(*document, pugi::xpath_query("a/b/@x")), QStringLiteral("1"));
    // The first b holds "one" directly and "two" in its child c, and the two are joined.
    EXPECT_EQ(firstTextValue(*document, pugi::xpath_query("a/b")), QStringLiteral("onetwo"));
    // local-name() matches c whatever its namespace.
    EXPECT_EQ(firstTextValue(*document, pugi::xpath_query("//*[local-name()='c']")), QStringLiteral("two"));
    EXPECT_EQ(firstTextValue(*document, pugi::xpath_query("a/d")), std::nullopt);
}

// Element text gathers every text node below, in document order, however the
// elements nest: up to the limit the document is read, one level more refuses it.
TEST(XMLDocumentReliability, TextIsGatheredInOrderAndNestingBeyondTheLimitIsRefused) {
    const auto mixed = parseXML(QByteArrayLiteral("<a>1<b>2<c>3</c><![CDATA[4]]><e/></b>5<d/>6</a>"),
                                QStringLiteral("mixed.xml"));
    // CDATA counts as text, and the empty e and d add nothing, giving "123456".
    EXPECT_EQ(firstTextValue(*mixed, pugi::xpath_query("a")), QStringLiteral("123456"));
    // The limit counts the root element as the first level.
    const auto deepest = parseXML(IndexingTesting::nestedElements(256, "7"), QStringLiteral("deep.xmp"));
    // Querying the root element gathers the "7" placed at the innermost of 256 levels.
    EXPECT_EQ(firstTextValue(*deepest, pugi::xpath_query("n")), QStringLiteral("7"));
    try {
        parseXML(IndexingTesting::nestedElements(257, {}), QStringLiteral("deeper.xmp"));
        ADD_FAILURE() << "parsed elements nested beyond the limit";
    } catch (const MetadataFileError& error) {
        EXPECT_EQ(error.kind(), MetadataFileError::Kind::notXML);
        EXPECT_TRUE(error.description().contains(QStringLiteral("deeper.xmp")));
    }
}

TEST(XMLDocumentTests, MarkupThatIsNotXMLThrowsNamingTheFile) {
    // The four inputs are plain text, mismatched tags, empty bytes and a binary header. A failure
    // in one input is recorded and the loop still tries the rest.
    for (const QByteArray& bytes : {QByteArrayLiteral("not xml at all"), QByteArrayLiteral("<a><b></a>"),
                                    QByteArray(), QByteArrayLiteral("\x89PNG")}) {
        try {
            parseXML(bytes, QStringLiteral("broken.xmp"));
            ADD_FAILURE() << "parsed: " << bytes.toStdString();
        } catch (const MetadataFileError& error) {
            EXPECT_EQ(error.kind(), MetadataFileError::Kind::notXML);
            EXPECT_TRUE(error.description().contains(QStringLiteral("broken.xmp")));
        }
    }
}

TEST(XMLDocumentTests, ReadsFilesAndRefusesMissingFoldersAndOversizedOnes) {
    FixtureFolder folder;
    folder.write(QStringLiteral("small.cos"), QByteArrayLiteral("<IMG/>"));
    EXPECT_EQ(readMetadataFile(folder.path(QStringLiteral("small.cos"))), QByteArrayLiteral("<IMG/>"));
    // A missing file and a folder both throw; their error kind is not checked here.
    EXPECT_THROW(readMetadataFile(folder.path(QStringLiteral("missing.cos"))), MetadataFileError);
    folder.makeFolder(QStringLiteral("folder.cos"));
    EXPECT_THROW(readMetadataFile(folder.path(QStringLiteral("folder.cos"))), MetadataFileError);
    // One byte over maximumMetadataFileSize is enough to be refused as tooLarge.
    folder.write(QStringLiteral("huge.cos"), QByteArray(maximumMetadataFileSize + 1, ' '));
    try {
        readMetadataFile(folder.path(QStringLiteral("huge.cos")));
        ADD_FAILURE() << "read an oversized file";
    } catch (const MetadataFileError& error) {
        EXPECT_EQ(error.kind(), MetadataFileError::Kind::tooLarge);
    }
}
