/*
 * Tests MetadataReader, which refuses to be built without a capture folder, reads each capture
 * file's metadata from XMP sidecars, Capture One settings files and EIP packages, and keeps a
 * file's earlier values when one of its sources fails. Most tests fill a FixtureFolder (some files
 * written by running exiftool and zip), build a reader from settings that point at that folder,
 * and call readMetadata, which hands back a shared Progress that the tests then inspect while
 * LogCapture collects the log lines. The database tests go through a prepared document's queue:
 * constructors that load settings and rows, and saveCaptureFiles writing back only rows whose id
 * and path still match. A pool-against-sequential comparison and a deep-nesting check close the
 * file.
 */
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/CaptureOneMetadataSources.h"
#include "session_core/indexing/MetadataReader.h"
#include "session_core/indexing/tests/DocumentFixture.h"
#include "session_core/indexing/tests/IndexingFixtures.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Keelstone;
using namespace IndexingTesting;
using Platform::Sql::Database;
using Source = CaptureOneMetadata::Source;

namespace {

// Settings whose only field set is the capture folder, as a file URL of the fixture root, so the
// capture file paths in these tests are relative to that root.
DocumentSettings settingsFor(const FixtureFolder& folder) {
    DocumentSettings settings;
    settings.captureFolder = QUrl::fromLocalFile(folder.path());
    return settings;
}

// Only id, path and shot vary; the remaining constructor arguments are fixed at 3, 0 and no colour
// tag, so each test sets whatever else it compares after this call.
CaptureFile file(std::int64_t id, const QString& path, std::optional<std::int64_t> shot = std::nullopt) {
    return CaptureFile(id, path, 3, 0, ColorTag::none, shot);
}

// Four RAW files: one with an exiftool sidecar and a settings file, one with only a
// sidecar, an EIP package and one whose settings file is not XML.
void makeSources(const FixtureFolder& folder) {
    // The RAW file holds only the default bytes; its metadata comes from the sidecar and settings
    // file written beside it.
    folder.write(QStringLiteral("Shot/A.IIQ"));
    // The sidecar says rating 2 but the test expects rating 4 with source cos for A, so for A the
    // settings file's values win over its sidecar's.
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-q"), QStringLiteral("-o"), folder.path(QStringLiteral("Shot/A.xmp")),
         QStringLiteral("-XMP-xmp:Rating=2"), QStringLiteral("-XMP-photoshop:Urgency=3")});
    // The settings document goes under CaptureOne/Settings153 next to the RAW file; its date of
    // 1700000000 seconds is expected back as that instant in UTC, and its ISO as 50.
    folder.write(QStringLiteral("Shot/CaptureOne/Settings153/A.IIQ.cos"),
                 settingsDocument({{QStringLiteral("Basic_Rating"), QStringLiteral("4")}},
                                  {{QStringLiteral("Exp_Date"), QStringLiteral("1700000000")},
                                   {QStringLiteral("ISO"), QStringLiteral("50")}}));
    // B has a sidecar and no settings file: the test expects rating 5, source xmp, and the earlier
    // ISO of 800 cleared.
    folder.write(QStringLiteral("Loose/B.NEF"));
    run(QStringLiteral("exiftool"),
        {QStringLiteral("-q"), QStringLiteral("-o"), folder.path(QStringLiteral("Loose/B.xmp")),
         QStringLiteral("-XMP-xmp:Rating=5")});
    // C's settings file is not XML, so its read must fail: the test expects C's record unchanged
    // and exactly one error line naming it.
    folder.write(QStringLiteral("Shot/C.IIQ"));
    folder.write(QStringLiteral("Shot/CaptureOne/Settings153/C.IIQ.cos"), QByteArrayLiteral("not xml"));
    // The EIP package is assembled in a staging folder: a manifest naming D.cos plus that settings
    // document, whose colour entry is expected back as ColorTag::purple.
    folder.write(QStringLiteral("staging/manifest.xml"), eipManifest(QStringLiteral("D.cos")));
    folder.write(QStringLiteral("staging/D.cos"),
                 settingsDocument({{QStringLiteral("Color_Tag_Index"), QStringLiteral("purple")}}));
    // zip runs with staging as its working folder, so both entries sit at the root of D.eip.
    run(QStringLiteral("zip"),
        {QStringLiteral("-q"), folder.path(QStringLiteral("Shot/D.eip")), QStringLiteral("manifest.xml"),
         QStringLiteral("D.cos")},
        folder.path(QStringLiteral("staging")));
}

} // namespace

// Each of the five constructor forms must throw ActionError with missingCaptureFolder: the vector
// form with empty settings, and the database forms with empty settings or no document URL.
TEST(MetadataReaderTests, EveryConstructorNeedsACaptureFolder) {
    auto queue = preparedDocument();
    const DocumentSettings none;
    // ADD_FAILURE runs only when make returns without throwing; an ActionError with other text
    // fails the EXPECT, and any other exception type leaves the test.
    const auto expectMissing = [](const std::function<void()>& make) {
        try {
            make();
            ADD_FAILURE() << "made a reader without a capture folder";
        } catch (const ActionError& error) {
            EXPECT_EQ(error.text(), ActionError::missingCaptureFolder);
        }
    };
    // The capture-file-vector form needs no database, so it runs outside the queue.
    expectMissing([&] { MetadataReader(none, std::vector<CaptureFile>{}); });
    // The database forms run inside a read of a prepared document that has no capture folder set.
    queue->read([&](Database& db) {
        expectMissing([&] { MetadataReader(none, db); });
        expectMissing([&] { MetadataReader(db, std::nullopt); });
        expectMissing([&] { MetadataReader(db, std::nullopt, std::vector<CaptureFile>{}); });
        expectMissing([&] { MetadataReader(db, std::nullopt, std::vector<Shot>{}); });
    });
}

TEST(MetadataReaderTests, ReadsEachFileAndKeepsEarlierValuesWhereASourceFails) {
    FixtureFolder folder;
    makeSources(folder);
    // B's earlier values (rating 1, source cos, ISO 800, shot 9) show which fields a sidecar-only
    // read replaces, clears or keeps.
    CaptureFile earlier = file(2, QStringLiteral("Loose/B.NEF"), 9);
    earlier.starRating = 1;
    earlier.metadataSource = Source::cos;
    earlier.exposureISO = 800;
    const std::vector<CaptureFile> files{file(1, QStringLiteral("Shot/A.IIQ"), 7), earlier,
                                         file(3, QStringLiteral("Shot/C.IIQ")),
                                         file(4, QStringLiteral("Shot/D.eip"))};
    const MetadataReader reader(settingsFor(folder), files);
    // shown starts null; readMetadata sets it, and the test later compares it with
    // reader.progress().
    std::shared_ptr<Progress> shown;
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    const auto result = reader.readMetadata(shown);

    // One result per input file, in input order, so indices 0 to 3 match A, B, C and D.
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0].metadataSource, Source::cos);
    EXPECT_EQ(result[0].starRating, 4);
    EXPECT_EQ(result[0].colorTag, ColorTag::yellow);
    EXPECT_EQ(result[0].exposureDate, QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()));
    EXPECT_EQ(result[0].exposureISO, 50);
    // Id, shot and path come from the input record, not from any source.
    EXPECT_EQ(result[0].id, 1);
    EXPECT_EQ(result[0].shotlistID, 7);
    EXPECT_EQ(result[0].path, QStringLiteral("Shot/A.IIQ"));
    // A sidecar without a settings file: the sidecar's values stand, the rest clears.
    EXPECT_EQ(result[1].metadataSource, Source::xmp);
    EXPECT_EQ(result[1].starRating, 5);
    EXPECT_EQ(result[1].exposureISO, std::nullopt);
    // A failed source leaves the whole record equal to the input, earlier values included.
    EXPECT_EQ(result[2], files[2]);
    EXPECT_EQ(result[3].metadataSource, Source::eip);
    EXPECT_EQ(result[3].colorTag, ColorTag::purple);

    EXPECT_EQ(shown, reader.progress());
    EXPECT_EQ(shown->value().description, QStringLiteral("Reading Metadata"));
    // One unit per file: 4 listed and 4 completed, with the last file's name, D.eip, left as the
    // additional description.
    EXPECT_EQ(shown->value().totalUnitCount, 4);
    EXPECT_EQ(shown->value().completedUnitCount, 4);
    EXPECT_EQ(shown->value().additionalDescription, QStringLiteral("D.eip"));
    const QStringList messages = logs.messages();
    // Only C gives an error line; B's missing settings file is not logged as an error.
    EXPECT_TRUE(messages.contains(QStringLiteral("Reading the metadata of 4 files.")));
    EXPECT_TRUE(messages.filter(QStringLiteral("Error reading metadata from B.NEF")).isEmpty());
    EXPECT_EQ(messages.filter(QStringLiteral("Error reading metadata from C.IIQ, with error: ")).size(), 1);
}

// A settings document that parses but holds no entries still counts as the source: rating goes to
// 0, the tag to none and every exposure field to nullopt, whatever the earlier values were.
TEST(MetadataReaderTests, ASettingsFileWithoutEntriesClearsExposureAndResetsRatingAndTag) {
    FixtureFolder folder;
    folder.write(QStringLiteral("A.IIQ"));
    // The settings folder is Settings1 here, Settings2 and Settings153 elsewhere; the reader finds
    // the file under each of these names.
    folder.write(QStringLiteral("CaptureOne/Settings1/A.IIQ.cos"), settingsDocument({}));
    CaptureFile stale = file(1, QStringLiteral("A.IIQ"));
    stale.starRating = 3;
    stale.colorTag = ColorTag::red;
    stale.exposureAperture = 4.0;
    stale.exposureShutterSpeed = 0.01;
    stale.exposureISO = 100;
    stale.exposureDate = QDateTime::currentDateTimeUtc();
    std::shared_ptr<Progress> shown;
    const auto result = MetadataReader(settingsFor(folder), {stale}).readMetadata(shown);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].starRating, 0);
    EXPECT_EQ(result[0].colorTag, ColorTag::none);
    EXPECT_EQ(result[0].exposureDate, std::nullopt);
    EXPECT_EQ(result[0].exposureAperture, std::nullopt);
    EXPECT_EQ(result[0].exposureShutterSpeed, std::nullopt);
    EXPECT_EQ(result[0].exposureISO, std::nullopt);
    EXPECT_EQ(result[0].metadataSource, Source::cos);
}

// With no files the pass still logs its count line and creates a Progress, which the test
// dereferences, at 0 of 0.
TEST(MetadataReaderTests, AnEmptyPassReturnsNothingWithATotalOfZero) {
    FixtureFolder folder;
    std::shared_ptr<Progress> shown;
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    EXPECT_TRUE(MetadataReader(settingsFor(folder), std::vector<CaptureFile>{}).readMetadata(shown).empty());
    EXPECT_EQ(shown->value().totalUnitCount, 0);
    EXPECT_EQ(shown->value().completedUnitCount, 0);
    EXPECT_TRUE(logs.messages().contains(QStringLiteral("Reading the metadata of 0 files.")));
}

TEST(MetadataReaderTests, ConstructorsLoadTheSettingsBesideTheDocumentAndFetchTheirRows) {
    FixtureFolder folder;
    folder.makeFolder(QStringLiteral("Capture"));
    const QString documentPath = folder.path(QStringLiteral("Session.shotlist"));
    auto queue = preparedDocument(documentPath);
    const QUrl documentURL = QUrl::fromLocalFile(documentPath);
    // Stores the capture folder, the Capture subfolder, in the document's settings; the reader
    // built from the document URL must resolve it back to that path.
    DocumentSettings::setFolder(&DocumentSettings::captureFolder,
                                QUrl::fromLocalFile(folder.path(QStringLiteral("Capture"))),
                                QUrl::fromLocalFile(folder.path()), *queue);
    // Four files over three shots: a and d in shot 1, b in shot 2, c in none.
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO shotlist (id, name) VALUES (1, 'One'), (2, 'Two'), (3, 'Three')"));
        db.execute(QStringLiteral("INSERT INTO captureFile (id, path, shotlistId) VALUES (10, 'a.IIQ', 1), "
                                  "(11, 'b.IIQ', 2), (12, 'c.IIQ', NULL), (13, 'd.IIQ', 1)"));
    });
    // Sorting the paths makes the comparisons independent of the order the rows are fetched in.
    const auto paths = [](const MetadataReader& reader) {
        QStringList result;
        for (const CaptureFile& captureFile : reader.captureFiles()) {
            result << captureFile.path;
        }
        result.sort();
        return result;
    };
    queue->read([&](Database& db) {
        // The document-URL form takes every capture file row: all four paths.
        const MetadataReader all(db, documentURL);
        EXPECT_EQ(all.captureFolder().toLocalFile(), folder.path(QStringLiteral("Capture")));
        EXPECT_EQ(paths(all), (QStringList{QStringLiteral("a.IIQ"), QStringLiteral("b.IIQ"),
                                           QStringLiteral("c.IIQ"), QStringLiteral("d.IIQ")}));
        // Shots 1 and 3 give a and d only: both are in shot 1, shot 3 has no files, and b (shot 2)
        // and c (no shot) stay out.
        const MetadataReader ofShots(
            db, documentURL,
            std::vector<Shot>{Shot(1, QStringLiteral("One")), Shot(3, QStringLiteral("Three"))});
        EXPECT_EQ(paths(ofShots), (QStringList{QStringLiteral("a.IIQ"), QStringLiteral("d.IIQ")}));
        // A chosen list of capture files yields just those files, here b.
        const MetadataReader chosen(db, documentURL,
                                    std::vector<CaptureFile>{file(11, QStringLiteral("b.IIQ"))});
        EXPECT_EQ(paths(chosen), QStringList{QStringLiteral("b.IIQ")});
        // Settings found by folder URL, passed with the database, give all four rows, like the
        // document-URL form.
        const MetadataReader withSettings(DocumentSettings::find(db, QUrl::fromLocalFile(folder.path())), db);
        EXPECT_EQ(withSettings.captureFiles().size(), 4u);
    });
}

// Rows are fetched and changed in memory, then the database changes under them before the save;
// only rows whose id and path both still match get the new metadata.
TEST(MetadataReaderTests, SavingWritesOnlyMetadataOfRowsWithTheSameIdAndPath) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (id, name) VALUES (1, 'One'), (2, 'Two')"));
        db.execute(QStringLiteral(
            "INSERT INTO captureFile (id, path, fileSize, shotlistId) VALUES "
            "(10, 'kept.IIQ', 3, 1), (11, 'deleted.IIQ', 3, 1), (12, 'replaced.IIQ', 3, NULL), "
            "(13, 'reassigned.IIQ', 3, 1)"));
    });
    auto read = queue->read([](Database& db) {
        return Platform::Sql::fetchAll<CaptureFile>(db,
                                                    QStringLiteral("SELECT * FROM captureFile ORDER BY id"));
    });
    ASSERT_EQ(read.size(), 4u);
    for (CaptureFile& captureFile : read) {
        captureFile.starRating = 5;
        captureFile.colorTag = ColorTag::green;
        captureFile.metadataSource = Source::cos;
        captureFile.exposureISO = 64;
    }
    // Meanwhile: a row deleted, one replaced by a newer row of the same path, one
    // assigned to another shot.
    queue->write([](Database& db) {
        db.execute(QStringLiteral("DELETE FROM captureFile WHERE id = 11"));
        // The expected rows show a single replaced.IIQ with size 99, so the newer row is the one
        // left; its id is not 12, and it gets none of the saved metadata.
        db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize) VALUES ('replaced.IIQ', 99)"));
        db.execute(QStringLiteral("UPDATE captureFile SET shotlistId = 2 WHERE id = 13"));
    });
    // Reassigned keeps shot 2 in the expected rows, so saving writes metadata but not the shot;
    // deleted.IIQ is not recreated.
    queue->write([&](Database& db) { MetadataReader::saveCaptureFiles(read, db); });
    EXPECT_EQ(captureFileRows(*queue), (QStringList{QStringLiteral("kept.IIQ|3|5|4|cos|1"),
                                                    QStringLiteral("reassigned.IIQ|3|5|4|cos|2"),
                                                    QStringLiteral("replaced.IIQ|99|0|0|-|-")}));
    // ISO is not part of the row text, so the saved 64 is checked on its own.
    queue->read([](Database& db) {
        EXPECT_EQ(
            db.fetchValue<std::int64_t>(QStringLiteral("SELECT exposureISO FROM captureFile WHERE id = 10")),
            64);
    });
}

// An empty list must neither fail nor add any rows.
TEST(MetadataReaderTests, SavingNothingWritesNothing) {
    auto queue = preparedDocument();
    queue->write([](Database& db) { MetadataReader::saveCaptureFiles({}, db); });
    EXPECT_TRUE(captureFileRows(*queue).isEmpty());
}

TEST(MetadataReaderTests, ASidecarWithoutSettingsFileGivesItsValuesUnlessTheSettingsFileIsBroken) {
    struct Expected {
        std::optional<Source> source;
        std::int64_t rating;
        ColorTag colorTag;
    };
    // The sidecar's values: rating 4 and the orange tag from its urgency of 2.
    const Expected sidecar{Source::xmp, 4, ColorTag::orange};
    // The earlier values, kept only when the read fails.
    const Expected kept{Source::cos, 1, ColorTag::red};
    const struct {
        const char* name;
        QString settingsEntry; // written with `settings` when not empty
        QByteArray settings;
        bool withSidecar;
        Expected expected;
    } cases[] = {
        {"no CaptureOne folder", {}, {}, true, sidecar},
        {"CaptureOne folder without settings folder", QStringLiteral("CaptureOne/Cache/x"), "x", true,
         sidecar},
        {"settings folder without the file", QStringLiteral("CaptureOne/Settings2/Z.NEF.cos"),
         settingsDocument({}), true, sidecar},
        {"no source at all", {}, {}, false, {std::nullopt, 0, ColorTag::none}},
        {"settings file that is not XML", QStringLiteral("CaptureOne/Settings2/A.NEF.cos"), "not xml", true,
         kept},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new folder for each case, so no files carry over from one case to the next.
        FixtureFolder folder;
        folder.write(QStringLiteral("Shot/A.NEF"));
        // The sidecar is written by hand without an rdf:RDF wrapper and must still be read.
        if (testCase.withSidecar) {
            folder.write(
                QStringLiteral("Shot/A.xmp"),
                QByteArrayLiteral("<x:xmpmeta xmlns:x='adobe:ns:meta/' "
                                  "xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
                                  "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'>"
                                  "<xmp:Rating>4</xmp:Rating><photoshop:Urgency>2</photoshop:Urgency>"
                                  "</x:xmpmeta>"));
        }
        // The entry path is relative to Shot, so the CaptureOne folder sits beside A.NEF.
        if (!testCase.settingsEntry.isEmpty()) {
            folder.write(QStringLiteral("Shot/") + testCase.settingsEntry, testCase.settings);
        }
        CaptureFile earlier = file(1, QStringLiteral("Shot/A.NEF"), 7);
        earlier.metadataSource = Source::cos;
        earlier.starRating = 1;
        earlier.colorTag = ColorTag::red;
        std::shared_ptr<Progress> shown;
        const auto result = MetadataReader(settingsFor(folder), {earlier}).readMetadata(shown);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0].metadataSource, testCase.expected.source);
        EXPECT_EQ(result[0].starRating, testCase.expected.rating);
        EXPECT_EQ(result[0].colorTag, testCase.expected.colorTag);
        // The shot is kept in every case, the failing one included.
        EXPECT_EQ(result[0].shotlistID, 7);
    }
}

// Many files read by the pool of readers give, in the list's order, exactly what
// reading them one by one gives: sidecars, settings, missing and broken sources.
TEST(MetadataReaderTests, ThePoolOfReadersGivesTheSequentialPassInOrder) {
    FixtureFolder folder;
    std::vector<CaptureFile> files;
    // 600 files in 15 shot folders of 40 each. For example, index 11 has a sidecar with rating 5
    // and no settings file; index 14 has a sidecar and a broken settings file; index 0 has no
    // sidecar and a broken settings file.
    for (int index = 0; index < 600; ++index) {
        const QString shot = QStringLiteral("Shot %1").arg(index / 40);
        const QString name = QStringLiteral("IMG_%1.IIQ").arg(index, 4, 10, QLatin1Char('0'));
        folder.write(shot + QLatin1Char('/') + name);
        if (index % 3 != 0) {
            folder.write(shot + QStringLiteral("/IMG_%1.xmp").arg(index, 4, 10, QLatin1Char('0')),
                         QStringLiteral("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                                        "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
                                        "<xmp:Rating>%1</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>")
                             .arg(index % 6)
                             .toUtf8());
        }
        const QString settings =
            shot + QStringLiteral("/CaptureOne/Settings153/") + name + QStringLiteral(".cos");
        // Multiples of 7 get a broken settings file; other multiples of 11 get none; every other
        // index gets colour index % 8 and ISO equal to the index.
        if (index % 7 == 0) {
            folder.write(settings, QByteArrayLiteral("<IMG broken"));
        } else if (index % 11 != 0) {
            folder.write(settings,
                         settingsDocument({{QStringLiteral("Color_Tag_Index"), QString::number(index % 8)}},
                                          {{QStringLiteral("ISO"), QString::number(index)}}));
        }
        // Ids run from 1 to 600 and the shot cycles through index % 5, so each result can be
        // matched to its place in the list.
        CaptureFile listed = file(index + 1, shot + QLatin1Char('/') + name, index % 5);
        listed.starRating = 9; // what a failed read keeps
        files.push_back(listed);
    }

    // The reference pass reads each file on its own from its absolute URL; a thrown std::exception
    // leaves that copy as listed, which is what a failed read must keep.
    std::vector<CaptureFile> sequential = files;
    for (CaptureFile& one : sequential) {
        CaptureOneMetadata metadata(QUrl::fromLocalFile(folder.path(one.path)));
        try {
            readSidecars(metadata);
            one.updateMetadata(metadata);
        } catch (const std::exception&) {
        }
    }
    const MetadataReader reader(settingsFor(folder), files);
    std::shared_ptr<Progress> shown;
    // Whole-vector equality: every record and its position must match the reference pass.
    EXPECT_EQ(reader.readMetadata(shown), sequential);
    EXPECT_EQ(shown->value().completedUnitCount, 600);
    // The last listed file's name is expected as the final description, even though a pool of
    // readers does the reading.
    EXPECT_EQ(shown->value().additionalDescription, QStringLiteral("IMG_0599.IIQ"));
}

namespace {

// Wraps the rating text in xmp:Rating inside xmpmeta; the text may itself be a run of nested
// elements.
QByteArray xmpWithRating(const QByteArray& rating) {
    return QByteArrayLiteral("<x:xmpmeta xmlns:x='adobe:ns:meta/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
                             "<xmp:Rating>") +
           rating + QByteArrayLiteral("</xmp:Rating></x:xmpmeta>");
}

} // namespace

// Every source nested 150,000 levels deep (about 1 MB, well within the size limit)
// is refused: the file keeps its earlier values, the pass logs it and goes on, and
// no walk over the elements runs out of stack. A sidecar nested less deeply still
// gives its text.
TEST(MetadataReaderReliability, DeeplyNestedSourcesAreLoggedAndSkipped) {
    // Far above the 256-level limit named in the expected log text.
    constexpr int hostile = 150000;
    FixtureFolder folder;
    folder.write(QStringLiteral("Shot/A.NEF"));
    // A's rating sits at the bottom of the nesting inside its sidecar.
    folder.write(QStringLiteral("Shot/A.xmp"), xmpWithRating(nestedElements(hostile, "5")));
    folder.write(QStringLiteral("Shot/B.NEF"));
    // B's rating entry comes before the nested block, yet the file as a whole must still be
    // refused.
    folder.write(QStringLiteral("Shot/CaptureOne/Settings1/B.NEF.cos"),
                 "<IMG><VAR><AL><E K=\"Basic_Rating\" V=\"4\"/>" + nestedElements(hostile, {}) +
                     "</AL></VAR></IMG>");
    // C nests the manifest's SettingsPath, while its settings file is valid.
    folder.write(QStringLiteral("staging/C/manifest.xml"), "<Manifest><File><SettingsPath>" +
                                                               nestedElements(hostile, "C.cos") +
                                                               "</SettingsPath></File></Manifest>");
    folder.write(QStringLiteral("staging/C/C.cos"), settingsDocument({{"Basic_Rating", "4"}}));
    folder.write(QStringLiteral("staging/D/manifest.xml"), eipManifest(QStringLiteral("D.cos")));
    // D has a valid manifest, but the nesting is in its settings file, ahead of the rating.
    folder.write(QStringLiteral("staging/D/D.cos"),
                 "<IMG>" + nestedElements(hostile, {}) +
                     "<VAR><AL><E K=\"Basic_Rating\" V=\"4\"/></AL></VAR></IMG>");
    // Each package is zipped from its own staging folder, so both manifests are named manifest.xml
    // at the archive root.
    for (const QString& name : {QStringLiteral("C"), QStringLiteral("D")}) {
        run(QStringLiteral("zip"),
            {QStringLiteral("-q"), folder.path(QStringLiteral("Shot/%1.eip").arg(name)),
             QStringLiteral("manifest.xml"), name + QStringLiteral(".cos")},
            folder.path(QStringLiteral("staging/") + name));
    }
    folder.write(QStringLiteral("Shot/E.NEF"));
    // 200 levels is below the limit, so E's sidecar must still give rating 3.
    folder.write(QStringLiteral("Shot/E.xmp"), xmpWithRating(nestedElements(200, "3")));

    // Five files with ids 1 to 5 in this order, each with earlier values cos and rating 1.
    std::vector<CaptureFile> files;
    for (const QString& name : {QStringLiteral("A.NEF"), QStringLiteral("B.NEF"), QStringLiteral("C.eip"),
                                QStringLiteral("D.eip"), QStringLiteral("E.NEF")}) {
        CaptureFile earlier =
            file(static_cast<std::int64_t>(files.size() + 1), QStringLiteral("Shot/") + name);
        earlier.metadataSource = Source::cos;
        earlier.starRating = 1;
        files.push_back(earlier);
    }
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    std::shared_ptr<Progress> shown;
    const auto result = MetadataReader(settingsFor(folder), files).readMetadata(shown);

    ASSERT_EQ(result.size(), files.size());
    const QStringList messages = logs.messages();
    // Each of the first four keeps its earlier record and gets exactly one error line naming it
    // and the nesting limit.
    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(files[index].path.toStdString());
        EXPECT_EQ(result[index], files[index]);
        EXPECT_EQ(messages
                      .filter(QStringLiteral("Error reading metadata from %1, with error: ")
                                  .arg(files[index].lastPathComponent()))
                      .filter(QStringLiteral("nested more than 256 levels deep"))
                      .size(),
                  1);
    }
    EXPECT_EQ(result[4].metadataSource, Source::xmp);
    EXPECT_EQ(result[4].starRating, 3);
}
