/*
 * Tests for reading ratings, colour tags and exposure values into CaptureOneMetadata. The sources
 * are an XMP sidecar next to the RAW file, a .cos settings document under CaptureOne/Settings<N>,
 * and a zipped EIP package found through its manifest. Real tools produce the inputs: exiftool
 * writes the sidecars and zip builds the packages, with bzip2 for settings entries. readSidecars
 * combines the sources and records which one supplied values in `source`. The single readers
 * (readXMPSidecar, readSettings, readSettingsFile, readEIPPackage) are also tested alone. Error
 * tests check the thrown kind, and the parameterised suite at the end compares CaptureOneError
 * descriptions word for word.
 */
#include "platform/log/LogCapture.h"
#include "session_core/indexing/CaptureOneError.h"
#include "session_core/indexing/CaptureOneMetadataSources.h"
#include "session_core/indexing/MetadataFileError.h"
#include "session_core/indexing/XMLDocument.h"
#include "session_core/indexing/tests/IndexingFixtures.h"

#include <QFile>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Keelstone;
using namespace IndexingTesting;
using Source = CaptureOneMetadata::Source;

namespace {

// The metadata is keyed by the file's local URL, which the readers use to find the sidecar, the
// settings folder and the package.
CaptureOneMetadata metadataFor(const FixtureFolder& folder, const QString& relative) {
    return CaptureOneMetadata(QUrl::fromLocalFile(folder.path(relative)));
}

// A sidecar written by exiftool, the independent writer.
void writeXMPWithExiftool(const FixtureFolder& folder, const QString& relative,
                          const QStringList& assignments, const QStringList& options = {}) {
    // "-o" makes exiftool create a new file at the given path. The extra options come before the
    // tag assignments.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-o"), folder.path(relative)};
    arguments += options;
    arguments += assignments;
    run(QStringLiteral("exiftool"), arguments);
    // If exiftool failed quietly, the test stops here rather than reporting a misleading missing
    // rating.
    ASSERT_TRUE(QFile::exists(folder.path(relative)));
}

// Zips `entries` (name, content) into `archive` in this order; bzip2 for names ending
// in ".cos", so that both methods are read.
void zipEntries(const FixtureFolder& folder, const QString& archive,
                const QList<std::pair<QString, QByteArray>>& entries) {
    // Each entry is first written under a staging folder named after the archive. Zip runs from
    // that folder so the stored name is the relative `name`. One zip call per entry keeps the
    // entries in the order given, which the manifest test relies on.
    const QString staging = QStringLiteral("staging-") + archive;
    for (const auto& [name, content] : entries) {
        folder.write(staging + QLatin1Char('/') + name, content);
        QStringList arguments{QStringLiteral("-q")};
        if (name.endsWith(QLatin1String(".cos"))) {
            arguments << QStringLiteral("-Z") << QStringLiteral("bzip2");
        }
        arguments << folder.path(archive) << name;
        run(QStringLiteral("zip"), arguments, folder.path(staging));
    }
}

// The 100 copies of the padding comment make the entry compress well. Otherwise zip may store it
// uncompressed.
QByteArray largeSettings(const QList<std::pair<QString, QString>>& variant,
                         const QList<std::pair<QString, QString>>& image = {}) {
    // Padding makes zip choose compression, so the bzip2 path is really taken.
    QByteArray document = settingsDocument(variant, image);
    document.append(QByteArray("<!-- padding -->\n").repeated(100));
    return document;
}

} // namespace

// Urgency 7 maps to ColorTag::purple. readXMPSidecar on its own leaves `source` unset, and the
// test expects that.
TEST(CaptureOneMetadataSourcesTests, ReadsAnExiftoolSidecarInElementForm) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/IMG_0001.CR3"));
    writeXMPWithExiftool(folder, QStringLiteral("Shot/IMG_0001.xmp"),
                         {QStringLiteral("-XMP-xmp:Rating=4"), QStringLiteral("-XMP-photoshop:Urgency=7")});
    auto metadata = metadataFor(folder, QStringLiteral("Shot/IMG_0001.CR3"));
    EXPECT_TRUE(readXMPSidecar(metadata));
    EXPECT_EQ(metadata.rating, 4);
    EXPECT_EQ(metadata.colorTag, ColorTag::purple);
    EXPECT_EQ(metadata.source, std::nullopt);
}

// With the XMPShorthand option, exiftool writes the rating as an attribute. The reader takes
// element values only, so both the rating and the colour stay at their defaults.
TEST(CaptureOneMetadataSourcesTests, TheShorthandAttributeFormLeavesTheRatingAtZero) {
    FixtureFolder folder;
    folder.write(QStringLiteral("IMG_0001.IIQ"));
    writeXMPWithExiftool(folder, QStringLiteral("IMG_0001.xmp"),
                         {QStringLiteral("-XMP-xmp:Rating=4"), QStringLiteral("-XMP-photoshop:Urgency=3")},
                         {QStringLiteral("-api"), QStringLiteral("XMPShorthand=1")});
    // This confirms the sidecar really is in attribute form before the reader is blamed.
    ASSERT_TRUE(readMetadataFile(folder.path(QStringLiteral("IMG_0001.xmp"))).contains("xmp:Rating='4'"));
    auto metadata = metadataFor(folder, QStringLiteral("IMG_0001.IIQ"));
    EXPECT_TRUE(readXMPSidecar(metadata));
    EXPECT_EQ(metadata.rating, 0);
    EXPECT_EQ(metadata.colorTag, ColorTag::none);
}

// Only the last extension is replaced: "a.b.IIQ" reads "a.b.xmp" (rating 2) and not "a.xmp"
// (rating 5). A name without an extension gets ".xmp" appended. A file with no sidecar returns
// false.
TEST(CaptureOneMetadataSourcesTests, SidecarLocationReplacesOnlyTheLastExtension) {
    FixtureFolder folder;
    folder.write(QStringLiteral("a.b.IIQ"));
    folder.write(QStringLiteral("a.b.xmp"), QByteArrayLiteral("<x><Rating>2</Rating></x>"));
    folder.write(QStringLiteral("a.xmp"), QByteArrayLiteral("<x><Rating>5</Rating></x>"));
    folder.write(QStringLiteral("noextension"));
    folder.write(QStringLiteral("noextension.xmp"), QByteArrayLiteral("<x><Rating>3</Rating></x>"));
    auto dotted = metadataFor(folder, QStringLiteral("a.b.IIQ"));
    EXPECT_TRUE(readXMPSidecar(dotted));
    EXPECT_EQ(dotted.rating, 2);
    auto bare = metadataFor(folder, QStringLiteral("noextension"));
    EXPECT_TRUE(readXMPSidecar(bare));
    EXPECT_EQ(bare.rating, 3);
    auto none = metadataFor(folder, QStringLiteral("other.IIQ"));
    EXPECT_FALSE(readXMPSidecar(none));
}

// The expected rating for the same text when read from XMP and when read from a settings document.
struct RatingCase {
    const char* text;
    std::int64_t fromXMP;
    std::int64_t fromSettings;
};

void PrintTo(const RatingCase& value, std::ostream* out) {
    *out << '"' << value.text << '"';
}

class RatingTextTests : public testing::TestWithParam<RatingCase> {};

// The rating starts at 9, so a result of 9 shows the reader left it untouched.
TEST_P(RatingTextTests, XMPKeepsTheOldRatingWhereSettingsGiveZero) {
    FixtureFolder folder;
    const QString text = QString::fromUtf8(GetParam().text);
    folder.write(QStringLiteral("IMG.IIQ"));
    folder.write(
        QStringLiteral("IMG.xmp"),
        QStringLiteral("<x:xmpmeta xmlns:x='adobe:ns:meta/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
                       "<xmp:Rating>%1</xmp:Rating></x:xmpmeta>")
            .arg(text)
            .toUtf8());
    auto fromXMP = metadataFor(folder, QStringLiteral("IMG.IIQ"));
    fromXMP.rating = 9;
    readXMPSidecar(fromXMP);
    EXPECT_EQ(fromXMP.rating, GetParam().fromXMP);

    auto fromSettings = metadataFor(folder, QStringLiteral("IMG.IIQ"));
    fromSettings.rating = 9;
    readSettings(fromSettings, *parseXML(settingsDocument({{QStringLiteral("Basic_Rating"), text}}),
                                         QStringLiteral("IMG.IIQ.cos")));
    EXPECT_EQ(fromSettings.rating, GetParam().fromSettings);
}

// For "3.5", the empty text, "four" and a 20-digit number that overflows int64, the XMP reader
// keeps the old 9 while the settings reader sets 0. A leading "+" is accepted by both readers.
INSTANTIATE_TEST_SUITE_P(Texts, RatingTextTests,
                         testing::Values(RatingCase{"3", 3, 3}, RatingCase{"-1", -1, -1},
                                         RatingCase{"+2", 2, 2}, RatingCase{"3.5", 9, 0},
                                         RatingCase{"", 9, 0}, RatingCase{"four", 9, 0},
                                         RatingCase{"99999999999999999999", 9, 0}));

// Color_Tag_Index 4 maps to green. Exp_Date 0 is read as seconds since the epoch, 1970-01-01 00:00
// UTC.
TEST(CaptureOneMetadataSourcesTests, ReadsEveryFieldOfASettingsDocument) {
    CaptureOneMetadata metadata(QUrl::fromLocalFile(QStringLiteral("/shoot/IMG.IIQ")));
    readSettings(metadata,
                 *parseXML(settingsDocument({{QStringLiteral("Basic_Rating"), QStringLiteral("5")},
                                             {QStringLiteral("Color_Tag_Index"), QStringLiteral("4")}},
                                            {{QStringLiteral("Exp_Date"), QStringLiteral("0")},
                                             {QStringLiteral("Exp_Aperture"), QStringLiteral("5.6")},
                                             {QStringLiteral("Exp_ShutterSpeed"), QStringLiteral("0.004")},
                                             {QStringLiteral("ISO"), QStringLiteral("100")}}),
                           QStringLiteral("IMG.IIQ.cos")));
    EXPECT_EQ(metadata.rating, 5);
    EXPECT_EQ(metadata.colorTag, ColorTag::green);
    EXPECT_EQ(metadata.exposureDate, QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(metadata.exposureAperture, 5.6);
    EXPECT_EQ(metadata.exposureShutterSpeed, 0.004);
    EXPECT_EQ(metadata.exposureISO, 100);
    EXPECT_EQ(metadata.source, std::nullopt);
}

// A value that is present but unparsable clears its field: "Red" is not an index, " 5.6" has a
// leading space, and "1e3" is not an integer ISO. A field with no entry at all keeps its old
// value.
TEST(CaptureOneMetadataSourcesTests, UnparsableSettingsValuesClearTheirFieldsAndMissingOnesKeepThem) {
    CaptureOneMetadata metadata(QUrl::fromLocalFile(QStringLiteral("/shoot/IMG.IIQ")));
    metadata.exposureAperture = 2.8;
    metadata.exposureShutterSpeed = 0.5;
    metadata.exposureISO = 400;
    metadata.exposureDate = QDateTime::currentDateTimeUtc();
    metadata.colorTag = ColorTag::red;
    readSettings(metadata,
                 *parseXML(settingsDocument({{QStringLiteral("Color_Tag_Index"), QStringLiteral("Red")}},
                                            {{QStringLiteral("Exp_Date"), QStringLiteral("yesterday")},
                                             {QStringLiteral("Exp_Aperture"), QStringLiteral(" 5.6")},
                                             {QStringLiteral("ISO"), QStringLiteral("1e3")}}),
                           QStringLiteral("IMG.IIQ.cos")));
    EXPECT_EQ(metadata.colorTag, ColorTag::none);
    EXPECT_EQ(metadata.exposureDate, std::nullopt);
    EXPECT_EQ(metadata.exposureAperture, std::nullopt);
    EXPECT_EQ(metadata.exposureISO, std::nullopt);
    // No entry: unchanged.
    EXPECT_EQ(metadata.exposureShutterSpeed, 0.5);
    // The rating was never set and no Basic_Rating is given, so it stays at the 0 a fresh
    // CaptureOneMetadata holds.
    EXPECT_EQ(metadata.rating, 0);
}

// Infinities, NaN, zero, negative values and "1e999" (which overflows a double) are all rejected
// for aperture, shutter speed and ISO.
TEST(CaptureOneMetadataSourcesTests, ExposureValuesThatNoExposureHasAreLeftAbsent) {
    const char* const texts[] = {"inf", "-inf", "nan", "infinity", "0", "-2", "1e999"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CaptureOneMetadata metadata(QUrl::fromLocalFile(QStringLiteral("/shoot/IMG.IIQ")));
        metadata.exposureAperture = 2.8;
        metadata.exposureShutterSpeed = 0.5;
        metadata.exposureISO = 400;
        const QString value = QString::fromLatin1(text);
        readSettings(metadata, *parseXML(settingsDocument({}, {{QStringLiteral("Exp_Aperture"), value},
                                                               {QStringLiteral("Exp_ShutterSpeed"), value},
                                                               {QStringLiteral("Exp_Date"), value},
                                                               {QStringLiteral("ISO"), value}}),
                                         QStringLiteral("IMG.IIQ.cos")));
        EXPECT_EQ(metadata.exposureAperture, std::nullopt);
        EXPECT_EQ(metadata.exposureShutterSpeed, std::nullopt);
        EXPECT_EQ(metadata.exposureISO, std::nullopt);
        // A date of 0 is the epoch, a negative one before it; only non-numbers go.
        EXPECT_EQ(metadata.exposureDate.has_value(),
                  value == QStringLiteral("0") || value == QStringLiteral("-2"));
    }
}

// Settings153 is chosen over Settings17 by number. Compared as strings, "Settings17" would win
// because '7' > '5' after the shared "Settings1".
TEST(CaptureOneMetadataSourcesTests, UsesTheLastSettingsFolderInNumericOrder) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/IMG_0001.IIQ"));
    folder.write(QStringLiteral("Shot/CaptureOne/Settings17/IMG_0001.IIQ.cos"),
                 settingsDocument({{QStringLiteral("Basic_Rating"), QStringLiteral("1")}}));
    folder.write(QStringLiteral("Shot/CaptureOne/Settings153/IMG_0001.IIQ.cos"),
                 settingsDocument({{QStringLiteral("Basic_Rating"), QStringLiteral("3")}}));
    // Neither a file named like a settings folder nor other letter case counts.
    folder.write(QStringLiteral("Shot/CaptureOne/Settings999"));
    // A plain file named Settings999 and a lower-case "settings500" folder are both ignored, even
    // though their numbers are higher.
    folder.write(QStringLiteral("Shot/CaptureOne/settings500/IMG_0001.IIQ.cos"));
    folder.makeFolder(QStringLiteral("Shot/CaptureOne/Cache"));
    auto metadata = metadataFor(folder, QStringLiteral("Shot/IMG_0001.IIQ"));
    EXPECT_EQ(settingsFileURL(metadata).toLocalFile(),
              folder.path(QStringLiteral("Shot/CaptureOne/Settings153/IMG_0001.IIQ.cos")));
    readSettingsFile(metadata);
    EXPECT_EQ(metadata.rating, 3);
}

// CaptureOne exists but holds only Cache and a file named like a settings folder, so no Settings
// folder is found. This counts as an invalid sidecar, not a missing one.
TEST(CaptureOneMetadataSourcesTests, ACaptureOneFolderWithoutSettingsFoldersIsAnInvalidSidecar) {
    FixtureFolder folder;
    folder.write(QStringLiteral("IMG.IIQ"));
    folder.makeFolder(QStringLiteral("CaptureOne/Cache"));
    folder.write(QStringLiteral("CaptureOne/Settings153"));
    auto metadata = metadataFor(folder, QStringLiteral("IMG.IIQ"));
    try {
        readSettingsFile(metadata);
        ADD_FAILURE() << "no settings folder";
    } catch (const CaptureOneError& error) {
        EXPECT_EQ(error.kind(), CaptureOneError::Kind::invalidSidecar);
    }
}

// The XMP gives rating 2 and Urgency 1 (red). The settings give rating 5 and ISO 200 but no
// colour. The settings win where they hold a value, so the rating is 5, the colour stays red, and
// `source` becomes cos.
TEST(CaptureOneMetadataSourcesTests, SidecarAndSettingsFileTheLaterOverridesWhereItHoldsAValue) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/IMG_0001.IIQ"));
    writeXMPWithExiftool(folder, QStringLiteral("Shot/IMG_0001.xmp"),
                         {QStringLiteral("-XMP-xmp:Rating=2"), QStringLiteral("-XMP-photoshop:Urgency=1")});
    folder.write(QStringLiteral("Shot/CaptureOne/Settings153/IMG_0001.IIQ.cos"),
                 settingsDocument({{QStringLiteral("Basic_Rating"), QStringLiteral("5")}},
                                  {{QStringLiteral("ISO"), QStringLiteral("200")}}));
    auto metadata = metadataFor(folder, QStringLiteral("Shot/IMG_0001.IIQ"));
    readSidecars(metadata);
    EXPECT_EQ(metadata.source, Source::cos);
    EXPECT_EQ(metadata.rating, 5);
    EXPECT_EQ(metadata.colorTag, ColorTag::red);
    EXPECT_EQ(metadata.exposureISO, 200);
}

// Each arrangement lacks a usable settings file in a different way. Each time the XMP values stand
// and `source` is xmp: rating 4 and Urgency 2 (orange).
TEST(CaptureOneMetadataSourcesTests, WithoutASettingsFileTheSidecarValuesStandAsXMP) {
    // Files of other tethering tools: an XMP sidecar and no settings file to go with it.
    const struct {
        const char* name;
        std::function<void(const FixtureFolder&)> arrange;
    } cases[] = {
        {"no CaptureOne folder", [](const FixtureFolder&) {}},
        {"CaptureOne is a file",
         [](const FixtureFolder& folder) { folder.write(QStringLiteral("CaptureOne")); }},
        {"no settings folder",
         [](const FixtureFolder& folder) { folder.makeFolder(QStringLiteral("CaptureOne/Cache")); }},
        {"no settings file for this image",
         [](const FixtureFolder& folder) {
             folder.write(QStringLiteral("CaptureOne/Settings153/OTHER.NEF.cos"),
                          settingsDocument({{QStringLiteral("Basic_Rating"), QStringLiteral("1")}}));
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FixtureFolder folder;
        folder.write(QStringLiteral("IMG_0001.NEF"));
        writeXMPWithExiftool(
            folder, QStringLiteral("IMG_0001.xmp"),
            {QStringLiteral("-XMP-xmp:Rating=4"), QStringLiteral("-XMP-photoshop:Urgency=2")});
        testCase.arrange(folder);
        auto metadata = metadataFor(folder, QStringLiteral("IMG_0001.NEF"));
        // With a pass's cache, and again once the cache has seen the folder.
        SettingsFolderCache cache;
        // The second pass reuses the same cache after it has seen the folder. The outcome must not
        // change once the cache's answer is used.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_NO_THROW(readSidecars(metadata, &cache));
            EXPECT_EQ(metadata.rating, 4);
            EXPECT_EQ(metadata.colorTag, ColorTag::orange);
            EXPECT_EQ(metadata.source, Source::xmp);
        }
        // readSettingsFile itself still says what is missing.
        EXPECT_ANY_THROW(readSettingsFile(metadata));
    }
}

// With neither a sidecar nor a settings folder, readSidecars returns quietly and leaves the
// defaults.
TEST(CaptureOneMetadataSourcesTests, AFileWithoutAnySourceReadsNothingAndThrowsNothing) {
    FixtureFolder folder;
    folder.write(QStringLiteral("IMG_0001.NEF"));
    auto metadata = metadataFor(folder, QStringLiteral("IMG_0001.NEF"));
    EXPECT_NO_THROW(readSidecars(metadata));
    EXPECT_EQ(metadata.rating, 0);
    EXPECT_EQ(metadata.source, std::nullopt);
}

// The sidecar breaks off mid-tag. The MetadataFileError is thrown before the valid settings
// (rating 5) are read, so the metadata is left unchanged.
TEST(CaptureOneMetadataSourcesTests, AMalformedSidecarThrowsBeforeTheSettingsAreRead) {
    FixtureFolder folder;
    folder.write(QStringLiteral("IMG.IIQ"));
    folder.write(QStringLiteral("IMG.xmp"), QByteArrayLiteral("<x:xmpmeta><xmp:Rating>4</xmp:Rat"));
    folder.write(QStringLiteral("CaptureOne/Settings1/IMG.IIQ.cos"),
                 settingsDocument({{QStringLiteral("Basic_Rating"), QStringLiteral("5")}}));
    auto metadata = metadataFor(folder, QStringLiteral("IMG.IIQ"));
    EXPECT_THROW(readSidecars(metadata), MetadataFileError);
    EXPECT_EQ(metadata.rating, 0);
    EXPECT_EQ(metadata.source, std::nullopt);
}

// A settings file holding non-XML bytes and a settings file that does not exist both throw
// MetadataFileError.
TEST(CaptureOneMetadataSourcesTests, ASettingsFileThatIsNotXMLOrIsMissingThrows) {
    FixtureFolder folder;
    folder.write(QStringLiteral("A.IIQ"));
    folder.write(QStringLiteral("B.IIQ"));
    folder.write(QStringLiteral("CaptureOne/Settings1/A.IIQ.cos"), QByteArrayLiteral("\x00\x01 binary junk"));
    auto broken = metadataFor(folder, QStringLiteral("A.IIQ"));
    EXPECT_THROW(readSettingsFile(broken), MetadataFileError);
    auto missing = metadataFor(folder, QStringLiteral("B.IIQ"));
    EXPECT_THROW(readSettingsFile(missing), MetadataFileError);
}

TEST(CaptureOneMetadataSourcesTests, ReadsAnEIPPackageWithABzip2SettingsEntry) {
    FixtureFolder folder;
    zipEntries(
        folder, QStringLiteral("IMG_0001.eip"),
        {{QStringLiteral("manifest.xml"), eipManifest(QStringLiteral("CaptureOne/Settings/IMG_0001.cos"))},
         {QStringLiteral("IMG_0001.IIQ"), QByteArrayLiteral("raw")},
         {QStringLiteral("CaptureOne/Settings/IMG_0001.cos"),
          largeSettings({{QStringLiteral("Basic_Rating"), QStringLiteral("4")},
                         {QStringLiteral("Color_Tag_Index"), QStringLiteral("5")}},
                        {{QStringLiteral("Exp_Aperture"), QStringLiteral("8")}})}});
    // `unzip -v` lists each entry's method, so "BZip2" proves the settings entry really was
    // compressed that way.
    ASSERT_TRUE(
        run(QStringLiteral("unzip"), {QStringLiteral("-v"), folder.path(QStringLiteral("IMG_0001.eip"))})
            .contains("BZip2"));
    auto metadata = metadataFor(folder, QStringLiteral("IMG_0001.eip"));
    // Color_Tag_Index 5 maps to blue. For a .eip file, readSidecars reads the package and sets
    // `source` to eip.
    readSidecars(metadata);
    EXPECT_EQ(metadata.source, Source::eip);
    EXPECT_EQ(metadata.rating, 4);
    EXPECT_EQ(metadata.colorTag, ColorTag::blue);
    EXPECT_EQ(metadata.exposureAperture, 8.0);
}

// Entries are zipped in this order: manifest.xml pointing at old.cos, manifest2.xml pointing at
// new.cos, then Manifest.xml pointing back at old.cos. The expected rating of 2 comes from
// new.cos, so the capitalised Manifest.xml written last does not decide.
TEST(CaptureOneMetadataSourcesTests, TheLaterOfTwoManifestEntriesWins) {
    FixtureFolder folder;
    zipEntries(
        folder, QStringLiteral("IMG.eip"),
        {{QStringLiteral("manifest.xml"), eipManifest(QStringLiteral("old.cos"))},
         {QStringLiteral("old.cos"), largeSettings({{QStringLiteral("Basic_Rating"), QStringLiteral("1")}})},
         {QStringLiteral("manifest2.xml"), eipManifest(QStringLiteral("new.cos"))},
         {QStringLiteral("new.cos"), largeSettings({{QStringLiteral("Basic_Rating"), QStringLiteral("2")}})},
         {QStringLiteral("Manifest.xml"), eipManifest(QStringLiteral("old.cos"))}});
    auto metadata = metadataFor(folder, QStringLiteral("IMG.eip"));
    readEIPPackage(metadata);
    EXPECT_EQ(metadata.rating, 2);
}

// Each broken package is built once. kindOf reads one package and returns the kind of
// MetadataFileError thrown, or nothing if none was thrown.
TEST(CaptureOneMetadataSourcesTests, BrokenPackagesThrowClearErrors) {
    FixtureFolder folder;
    zipEntries(folder, QStringLiteral("nomanifest.eip"),
               {{QStringLiteral("settings.cos"), largeSettings({})}});
    zipEntries(folder, QStringLiteral("nopath.eip"),
               {{QStringLiteral("manifest.xml"), eipManifest(QString())}});
    zipEntries(folder, QStringLiteral("badmanifest.eip"),
               {{QStringLiteral("manifest.xml"), QByteArrayLiteral("<Manifest><File>")}});
    zipEntries(folder, QStringLiteral("dangling.eip"),
               {{QStringLiteral("manifest.xml"), eipManifest(QStringLiteral("missing.cos"))}});
    folder.write(QStringLiteral("notzip.eip"), QByteArrayLiteral("IIQ raw data"));

    const auto kindOf = [&](const QString& name) -> std::optional<MetadataFileError::Kind> {
        auto metadata = metadataFor(folder, name);
        try {
            readEIPPackage(metadata);
        } catch (const MetadataFileError& error) {
            return error.kind();
        }
        return std::nullopt;
    };
    EXPECT_EQ(kindOf(QStringLiteral("nomanifest.eip")), MetadataFileError::Kind::missingEntry);
    EXPECT_EQ(kindOf(QStringLiteral("badmanifest.eip")), MetadataFileError::Kind::notXML);
    EXPECT_EQ(kindOf(QStringLiteral("dangling.eip")), MetadataFileError::Kind::missingEntry);
    EXPECT_EQ(kindOf(QStringLiteral("notzip.eip")), MetadataFileError::Kind::archive);

    // A manifest that names no settings file throws a CaptureOneError rather than a
    // MetadataFileError, and also logs a line.
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    auto metadata = metadataFor(folder, QStringLiteral("nopath.eip"));
    try {
        readEIPPackage(metadata);
        ADD_FAILURE() << "manifest without a settings path";
    } catch (const CaptureOneError& error) {
        EXPECT_EQ(error.kind(), CaptureOneError::Kind::invalidEIPManifest);
    }
    EXPECT_TRUE(logs.messages().contains(QStringLiteral("Could not read settings path from EIP manifest")));
}

// The settings entry is padded with spaces to 1024 bytes past maximumMetadataFileSize. It
// compresses to almost nothing, so only its inflated size can trip the limit, and the rating is
// not set.
TEST(CaptureOneMetadataSourcesTests, APackageEntryThatInflatesBeyondTheLimitIsRefused) {
    FixtureFolder folder;
    QByteArray bomb = settingsDocument({{QStringLiteral("Basic_Rating"), QStringLiteral("5")}});
    bomb.append(QByteArray(maximumMetadataFileSize + 1024, ' '));
    zipEntries(folder, QStringLiteral("bomb.eip"),
               {{QStringLiteral("manifest.xml"), eipManifest(QStringLiteral("bomb.cos"))},
                {QStringLiteral("bomb.cos"), bomb}});
    auto metadata = metadataFor(folder, QStringLiteral("bomb.eip"));
    try {
        readEIPPackage(metadata);
        ADD_FAILURE() << "inflated the bomb";
    } catch (const MetadataFileError& error) {
        EXPECT_EQ(error.kind(), MetadataFileError::Kind::tooLarge);
    }
    EXPECT_EQ(metadata.rating, 0);
}

// Every letter case of the extension is treated as a package. The settings file at
// Settings153/<name>.cos carries rating 4 and must be ignored in favour of the package's rating of
// 1.
TEST(CaptureOneMetadataSourcesTests, AnEIPExtensionInAnyLetterCaseIsReadAsAPackage) {
    for (const QString& name :
         {QStringLiteral("IMG.eip"), QStringLiteral("IMG.EIP"), QStringLiteral("IMG.Eip")}) {
        SCOPED_TRACE(name.toStdString());
        FixtureFolder folder;
        zipEntries(folder, name,
                   {{QStringLiteral("manifest.xml"), eipManifest(QStringLiteral("s.cos"))},
                    {QStringLiteral("s.cos"),
                     largeSettings({{QStringLiteral("Basic_Rating"), QStringLiteral("1")}})}});
        // A settings file where a plain RAW file's would be is not the package's.
        folder.write(QStringLiteral("CaptureOne/Settings153/") + name + QStringLiteral(".cos"),
                     settingsDocument({{QStringLiteral("Basic_Rating"), QStringLiteral("4")}}));
        auto metadata = metadataFor(folder, name);
        readSidecars(metadata);
        EXPECT_EQ(metadata.source, Source::eip);
        EXPECT_EQ(metadata.rating, 1);
    }
}

// The first lookup fails because there is no CaptureOne folder yet. The failure is not cached, so
// after Settings2 and Settings10 appear, the cached answer matches an uncached lookup.
TEST(CaptureOneMetadataSourcesTests, ThePassCacheAnswersAsTheListingDoesAndForgetsFailures) {
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/A.IIQ"));
    folder.write(QStringLiteral("Shot/B.IIQ"));
    auto first = metadataFor(folder, QStringLiteral("Shot/A.IIQ"));
    auto second = metadataFor(folder, QStringLiteral("Shot/B.IIQ"));
    SettingsFolderCache cache;
    // No CaptureOne folder yet: the failure is not remembered.
    EXPECT_THROW(settingsFileURL(first, &cache), MetadataFileError);
    folder.write(QStringLiteral("Shot/CaptureOne/Settings2/A.IIQ.cos"));
    folder.makeFolder(QStringLiteral("Shot/CaptureOne/Settings10"));
    EXPECT_EQ(settingsFileURL(first, &cache), settingsFileURL(first));
    // B's URL points into Settings10, the highest number, even though no B.IIQ.cos exists there.
    // The choice comes from the folder listing alone.
    EXPECT_EQ(settingsFileURL(second, &cache).toLocalFile(),
              folder.path(QStringLiteral("Shot/CaptureOne/Settings10/B.IIQ.cos")));
}

// A FIFO named A.xmp and a folder named B.xmp both stand where the sidecar file would be. Each
// must raise MetadataFileError, and the FIFO must not block the read.
TEST(CaptureOneMetadataSourcesTests, SomethingOtherThanAFileWhereTheSidecarBelongsIsAnErrorNotAHang) {
    FixtureFolder folder;
    folder.write(QStringLiteral("A.IIQ"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path(QStringLiteral("A.xmp"))).constData(), 0600), 0);
    auto piped = metadataFor(folder, QStringLiteral("A.IIQ"));
    EXPECT_THROW(readXMPSidecar(piped), MetadataFileError);
    folder.write(QStringLiteral("B.IIQ"));
    folder.makeFolder(QStringLiteral("B.xmp"));
    auto folderSidecar = metadataFor(folder, QStringLiteral("B.IIQ"));
    EXPECT_THROW(readXMPSidecar(folderSidecar), MetadataFileError);
}

namespace {

// One row per error text: a name for the test, a function that provokes the error, and the exact
// text expected.
struct ErrorTextRow {
    const char* name;
    // Makes the error in `folder` and returns its description.
    std::function<QString(const FixtureFolder& folder)> describe;
    QString description;
};

// This prints the row's name in gtest output in place of the struct's bytes.
void PrintTo(const ErrorTextRow& row, std::ostream* out) {
    *out << row.name;
}

// The description names the file and says why it could not be read, in this system's words,
// never the generic "The operation couldn’t be completed. (…)" of another platform.
class CaptureOneErrorReliability : public ::testing::TestWithParam<ErrorTextRow> {};

// Each row gets a fresh FixtureFolder, so the paths the rows write never collide.
TEST_P(CaptureOneErrorReliability, TheDescriptionSaysWhatCouldNotBeReadAndWhy) {
    FixtureFolder folder;
    EXPECT_EQ(GetParam().describe(folder), GetParam().description);
}

// A read that does not throw yields "(no error)", so the mismatch shows up in the comparison
// instead of escaping as a thrown test failure.
template <class Read>
QString descriptionOf(Read read) {
    try {
        read();
    } catch (const CaptureOneError& error) {
        return error.description();
    }
    return QStringLiteral("(no error)");
}

// Rows built from a file include the file's name in the text. "manifestAlone" parses a manifest
// with no package behind it, and "sidecarWithoutName" builds the error directly, so those two
// texts name no file.
INSTANTIATE_TEST_SUITE_P(
    Errors, CaptureOneErrorReliability,
    ::testing::Values(
        ErrorTextRow{"noSettingsFolder",
                     [](const FixtureFolder& folder) {
                         folder.write(QStringLiteral("IMG_0001.IIQ"));
                         folder.makeFolder(QStringLiteral("CaptureOne/Cache"));
                         auto metadata = metadataFor(folder, QStringLiteral("IMG_0001.IIQ"));
                         return descriptionOf([&] { readSettingsFile(metadata); });
                     },
                     QStringLiteral("The Capture One settings of “IMG_0001.IIQ” couldn’t be read because the "
                                    "folder “CaptureOne” beside it holds no settings folder.")},
        ErrorTextRow{
            "manifestWithoutSettingsPath",
            [](const FixtureFolder& folder) {
                zipEntries(folder, QStringLiteral("Shoot 1.eip"),
                           {{QStringLiteral("manifest.xml"), eipManifest(QString())}});
                auto metadata = metadataFor(folder, QStringLiteral("Shoot 1.eip"));
                return descriptionOf([&] { readEIPPackage(metadata); });
            },
            QStringLiteral("The EIP package “Shoot 1.eip” couldn’t be read because its manifest names "
                           "no settings file.")},
        ErrorTextRow{
            "manifestAlone",
            [](const FixtureFolder&) { return descriptionOf([] { settingsPath(eipManifest(QString())); }); },
            QStringLiteral("The EIP package couldn’t be read because its manifest names no settings file.")},
        ErrorTextRow{
            "sidecarWithoutName",
            [](const FixtureFolder&) { return CaptureOneError::invalidSidecar().description(); },
            QStringLiteral("The Capture One settings couldn’t be read because the folder “CaptureOne” "
                           "holds no settings folder.")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
