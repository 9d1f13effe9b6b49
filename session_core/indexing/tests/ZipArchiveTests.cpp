/*
 * Tests ZipArchive against archives made by the system zip tool through the run fixture, so zip
 * and unzip must be installed. The tests check that entries are listed in index order and that
 * stored, deflated and bzip2 entries read back exactly. They also check that lookups are
 * case-sensitive, that an entry inflating past the caller's cap is refused as tooLarge, and that
 * non-zip or missing files throw when the archive is constructed.
 */
#include "session_core/indexing/MetadataFileError.h"
#include "session_core/indexing/ZipArchive.h"
#include "session_core/indexing/tests/IndexingFixtures.h"

#include <gtest/gtest.h>

using namespace Keelstone;
using IndexingTesting::FixtureFolder;
using IndexingTesting::run;

// Every entry is 3000 bytes (15 bytes repeated 200 times) except c.txt, well under the 1 MiB cap
// used below.
TEST(ZipArchiveTests, ListsEntriesInIndexOrderAndReadsStoredDeflatedAndBzip2Entries) {
    FixtureFolder folder;
    const QByteArray text = QByteArray("<IMG K=\"IMG\"/>\n").repeated(200);
    folder.write(QStringLiteral("in/b.txt"), text);
    folder.write(QStringLiteral("in/a.txt"), text);
    folder.write(QStringLiteral("in/c.txt"), QByteArrayLiteral("x"));
    // Three runs append to the same p.zip in the order b, a, c, so index order differs from
    // alphabetical order. -Z bzip2 compresses b, the default deflate handles a, and -0 stores c.
    // The working folder "in" keeps folder names out of the entry names.
    run(QStringLiteral("zip"),
        {QStringLiteral("-q"), QStringLiteral("-Z"), QStringLiteral("bzip2"),
         folder.path(QStringLiteral("p.zip")), QStringLiteral("b.txt")},
        folder.path(QStringLiteral("in")));
    run(QStringLiteral("zip"),
        {QStringLiteral("-q"), folder.path(QStringLiteral("p.zip")), QStringLiteral("a.txt")},
        folder.path(QStringLiteral("in")));
    run(QStringLiteral("zip"),
        {QStringLiteral("-q"), QStringLiteral("-0"), folder.path(QStringLiteral("p.zip")),
         QStringLiteral("c.txt")},
        folder.path(QStringLiteral("in")));
    const QByteArray listing =
        run(QStringLiteral("unzip"), {QStringLiteral("-v"), folder.path(QStringLiteral("p.zip"))});
    // This stops the test when the local zip cannot write bzip2, rather than reporting misleading
    // read failures.
    ASSERT_TRUE(listing.contains("BZip2")) << listing.toStdString();

    const ZipArchive archive(folder.path(QStringLiteral("p.zip")));
    EXPECT_EQ(archive.entryNames(),
              (QStringList{QStringLiteral("b.txt"), QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    EXPECT_EQ(archive.read(QStringLiteral("b.txt"), 1 << 20), text);
    EXPECT_EQ(archive.read(QStringLiteral("a.txt"), 1 << 20), text);
    EXPECT_EQ(archive.read(QStringLiteral("c.txt"), 1 << 20), QByteArrayLiteral("x"));
    try {
        // Names must match exactly: "A.TXT" does not find "a.txt" and reports missingEntry.
        archive.read(QStringLiteral("A.TXT"), 1 << 20);
        ADD_FAILURE() << "names are exact";
    } catch (const MetadataFileError& error) {
        EXPECT_EQ(error.kind(), MetadataFileError::Kind::missingEntry);
    }
}

TEST(ZipArchiveTests, RefusesToInflateAnEntryBeyondTheLimit) {
    FixtureFolder folder;
    // 64 MiB of zeros deflate to a few dozen KiB.
    folder.write(QStringLiteral("in/bomb.cos"), QByteArray(64 * 1024 * 1024, '\0'));
    run(QStringLiteral("zip"),
        {QStringLiteral("-q"), folder.path(QStringLiteral("bomb.zip")), QStringLiteral("bomb.cos")},
        folder.path(QStringLiteral("in")));
    const ZipArchive archive(folder.path(QStringLiteral("bomb.zip")));
    try {
        // The cap is 4 MiB against 64 MiB of inflated data, so the read must end with tooLarge.
        archive.read(QStringLiteral("bomb.cos"), 4 * 1024 * 1024);
        ADD_FAILURE() << "inflated a bomb";
    } catch (const MetadataFileError& error) {
        EXPECT_EQ(error.kind(), MetadataFileError::Kind::tooLarge);
    }
}

TEST(ZipArchiveTests, AFileThatIsNotAZipThrows) {
    FixtureFolder folder;
    // The bytes begin with a TIFF header rather than a zip signature. The constructor must throw
    // with kind archive and name the file.
    folder.write(QStringLiteral("plain.eip"), QByteArrayLiteral("II*\0 this is a TIFF, not a zip"));
    try {
        ZipArchive archive(folder.path(QStringLiteral("plain.eip")));
        ADD_FAILURE() << "opened a non-zip";
    } catch (const MetadataFileError& error) {
        EXPECT_EQ(error.kind(), MetadataFileError::Kind::archive);
        EXPECT_TRUE(error.description().contains(QStringLiteral("plain.eip")));
    }
    EXPECT_THROW(ZipArchive(folder.path(QStringLiteral("missing.eip"))), MetadataFileError);
}
