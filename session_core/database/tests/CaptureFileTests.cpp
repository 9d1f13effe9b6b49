/*
 * Tests the CaptureFile record and its ColorTag enumeration. They cover parsing tags from text and
 * raw numbers, building a record from read metadata and a file size, derived values such as the
 * shutter-speed denominator and path parts, and the column list. They also check round trips and
 * request building against a prepared document's captureFile table. Each database test opens its
 * own document with preparedDocument and runs in one write on its queue. Rows go in through
 * insert() or through raw SQL, so a test can also store values the record refuses. Fetched records
 * are reduced to their paths by the paths helper, so expected orders compare as plain string
 * vectors.
 */
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/Shot.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

// Keeps only each record's path, in fetch order, so that both order and membership are checked by
// one vector comparison.
std::vector<QString> paths(const std::vector<CaptureFile>& files) {
    std::vector<QString> result;
    for (const CaptureFile& file : files) {
        result.push_back(file.path);
    }
    return result;
}

// Metadata with every field set, used where a fully populated record is needed. The 250 ms in the
// exposure date make the stored text carry milliseconds, which the round-trip test expects as
// ".250".
CaptureOneMetadata fullMetadata() {
    CaptureOneMetadata metadata(QUrl::fromLocalFile(QStringLiteral("/Capture/A.iiq")));
    metadata.source = CaptureOneMetadata::Source::cos;
    metadata.rating = 4;
    metadata.colorTag = ColorTag::green;
    metadata.exposureDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), QTimeZone::utc());
    metadata.exposureAperture = 8.0;
    metadata.exposureShutterSpeed = 0.004;
    metadata.exposureISO = 100;
    return metadata;
}

} // namespace

// The cases fix the parsing rule. Only the exact lowercase names and the single digits 0 to 7 give
// a tag. Other case ("Purple"), surrounding spaces, a leading zero ("07"), the out-of-range "8"
// and the empty text all fall back to none rather than failing. "0" and "none" both give none.
TEST(ColorTag, ParsesExactNamesAndNumbersOnly) {
    const std::vector<std::pair<QString, ColorTag>> cases{
        {QStringLiteral("purple"), ColorTag::purple}, {QStringLiteral("7"), ColorTag::purple},
        {QStringLiteral("red"), ColorTag::red},       {QStringLiteral("1"), ColorTag::red},
        {QStringLiteral("orange"), ColorTag::orange}, {QStringLiteral("2"), ColorTag::orange},
        {QStringLiteral("yellow"), ColorTag::yellow}, {QStringLiteral("3"), ColorTag::yellow},
        {QStringLiteral("green"), ColorTag::green},   {QStringLiteral("4"), ColorTag::green},
        {QStringLiteral("blue"), ColorTag::blue},     {QStringLiteral("5"), ColorTag::blue},
        {QStringLiteral("pink"), ColorTag::pink},     {QStringLiteral("6"), ColorTag::pink},
        {QStringLiteral("0"), ColorTag::none},        {QStringLiteral("none"), ColorTag::none},
        {QStringLiteral("Purple"), ColorTag::none},   {QStringLiteral("Red"), ColorTag::none},
        {QStringLiteral("seven"), ColorTag::none},    {QStringLiteral("7 "), ColorTag::none},
        {QStringLiteral(" red"), ColorTag::none},     {QStringLiteral("07"), ColorTag::none},
        {QStringLiteral("8"), ColorTag::none},        {QString(), ColorTag::none},
    };
    // Quotes the text in the failure message, so that a stray leading or trailing space in a
    // failing case can be seen.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(colorTag(text), expected) << '"' << text.toStdString() << '"';
    }
}

// Unlike text parsing, a raw value outside 0 to 7 gives an empty optional instead of none.
// allColorTags is indexed by raw value: entry 7 is purple, matching the "7" to purple text case.
// rawValue and colorTag(raw) invert each other over all eight.
TEST(ColorTag, RawValuesAndTexts) {
    EXPECT_FALSE(colorTag(std::int64_t{8}).has_value());
    EXPECT_FALSE(colorTag(std::int64_t{-1}).has_value());
    ASSERT_EQ(allColorTags.size(), 8u);
    for (std::int64_t raw = 0; raw < 8; ++raw) {
        EXPECT_EQ(rawValue(allColorTags[raw]), raw);
        EXPECT_EQ(colorTag(raw), allColorTags[raw]);
    }
    EXPECT_EQ(description(ColorTag::none), QStringLiteral("none"));
    EXPECT_EQ(description(ColorTag::purple), QStringLiteral("purple"));
}

// Stores each of the eight tags in its own row and reads it back by that insert's row id. The
// paths T0.iiq to T7.iiq keep the rows apart.
TEST(CaptureFile, EveryColorTagRoundTrips) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        for (const ColorTag tag : allColorTags) {
            CaptureFile file(std::nullopt, QStringLiteral("T%1.iiq").arg(rawValue(tag)), 1, 0, tag,
                             std::nullopt);
            insert(db, file);
            EXPECT_EQ(find<CaptureFile>(db, db.lastInsertedRowID()).colorTag, tag);
        }
    });
}

// create gives no record only when the file size is absent ({}). A size of 0 is accepted. Metadata
// with no source yields rating 0, tag none, no metadata source and no exposure values. The record
// has no id until it is stored, and it keeps the shotlist id it was given.
TEST(CaptureFile, CreateNeedsAFileSize) {
    const CaptureOneMetadata unread(QUrl::fromLocalFile(QStringLiteral("/Capture/A.iiq")));
    const auto empty = CaptureFile::create(QStringLiteral("A.iiq"), 3, unread, {0});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->fileSize, 0);
    EXPECT_EQ(empty->shotlistID, 3);
    EXPECT_FALSE(empty->id.has_value());
    EXPECT_EQ(empty->starRating, 0);
    EXPECT_EQ(empty->colorTag, ColorTag::none);
    EXPECT_FALSE(empty->metadataSource.has_value());
    EXPECT_FALSE(empty->exposureDate || empty->exposureAperture || empty->exposureShutterSpeed ||
                 empty->exposureISO);
    EXPECT_FALSE(CaptureFile::create(QStringLiteral("A.iiq"), 3, unread, {}).has_value());
}

// read takes the size from the file on disk: the five bytes written give 5. A path that does not
// exist gives no size rather than 0.
TEST(CaptureFile, ResourceValuesReadTheFileSize) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("A.iiq")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    EXPECT_EQ(CaptureFile::ResourceValues::read(file.fileName()).fileSize, 5);
    EXPECT_FALSE(CaptureFile::ResourceValues::read(folder.filePath(QStringLiteral("gone.iiq"))).fileSize);
}

// updateMetadata replaces the rating, tag, source and all exposure fields as a whole. Because
// later has no exposure values, the earlier ones become empty instead of staying. The id, path,
// file size and shot are kept, and the different URL of the new metadata leaves the path alone.
TEST(CaptureFile, CreateAndUpdateCopyTheMetadata) {
    auto file = CaptureFile::create(QStringLiteral("Shot/A.iiq"), std::nullopt, fullMetadata(), {2048});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->starRating, 4);
    EXPECT_EQ(file->colorTag, ColorTag::green);
    EXPECT_EQ(file->metadataSource, CaptureOneMetadata::Source::cos);
    EXPECT_EQ(file->exposureISO, 100);
    EXPECT_EQ(file->exposureShutterSpeed, 0.004);

    file->id = 9;
    file->shotlistID = 2;
    CaptureOneMetadata later(QUrl::fromLocalFile(QStringLiteral("/elsewhere/B.iiq")));
    later.source = CaptureOneMetadata::Source::xmp;
    later.rating = 1;
    later.colorTag = ColorTag::red;
    file->updateMetadata(later);
    EXPECT_EQ(file->id, 9);
    EXPECT_EQ(file->path, QStringLiteral("Shot/A.iiq"));
    EXPECT_EQ(file->fileSize, 2048);
    EXPECT_EQ(file->shotlistID, 2);
    EXPECT_EQ(file->starRating, 1);
    EXPECT_EQ(file->colorTag, ColorTag::red);
    EXPECT_EQ(file->metadataSource, CaptureOneMetadata::Source::xmp);
    EXPECT_FALSE(file->exposureDate || file->exposureAperture || file->exposureShutterSpeed ||
                 file->exposureISO);
}

TEST(CaptureFile, ShutterSpeedIsTheRoundedDenominator) {
    const std::vector<std::pair<std::optional<double>, std::optional<double>>> cases{
        {0.004, 250.0},  {0.3, 3.0}, {2.0, 1.0}, {1.0 / 3.0, 3.0}, {std::nullopt, std::nullopt},
        {0.0, INFINITY},
    };
    for (const auto& [time, expected] : cases) {
        CaptureFile file;
        file.exposureShutterSpeed = time;
        // Names the failing case by its time, or by -1 when the time is absent.
        EXPECT_EQ(file.shutterSpeed(), expected) << time.value_or(-1);
    }
}

// The last component drops a trailing slash ("Folder/Sub/" gives "Sub"). The extension is the text
// after the last dot of that component, and the filename is the component without it: "b.c.iiq"
// gives "b.c" and "iiq". A name that starts with its only dot, like ".hidden", has no extension.
TEST(CaptureFile, PathParts) {
    struct Case {
        QString path;
        QString last;
        QString filename;
        QString extension;
    };
    const std::vector<Case> cases{
        {QStringLiteral("A Shot Parent/A Long Shot.iiq"), QStringLiteral("A Long Shot.iiq"),
         QStringLiteral("A Long Shot"), QStringLiteral("iiq")},
        {QStringLiteral("a/b.c.iiq"), QStringLiteral("b.c.iiq"), QStringLiteral("b.c"),
         QStringLiteral("iiq")},
        {QStringLiteral("a/noext"), QStringLiteral("noext"), QStringLiteral("noext"), QString()},
        {QStringLiteral("Folder/Sub/"), QStringLiteral("Sub"), QStringLiteral("Sub"), QString()},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden"), QStringLiteral(".hidden"), QString()},
    };
    for (const Case& c : cases) {
        CaptureFile file;
        file.path = c.path;
        EXPECT_EQ(file.lastPathComponent(), c.last) << c.path.toStdString();
        EXPECT_EQ(file.filename(), c.filename) << c.path.toStdString();
        EXPECT_EQ(file.pathExtension(), c.extension) << c.path.toStdString();
    }
    // A relative path stays relative in url(): toLocalFile gives back the same text, space
    // included.
    CaptureFile file;
    file.path = QStringLiteral("Shot 1/A.iiq");
    EXPECT_EQ(file.url().toLocalFile(), QStringLiteral("Shot 1/A.iiq"));
}

// allColumns lists the table's columns in table order, and column() inverts columnName(). The
// lookup is case-sensitive, so the field spelling "shotlistID" is not a column name while
// "shotlistId" is. An unknown name gives none.
TEST(CaptureFile, ColumnsInOrderAndByName) {
    QStringList names;
    for (const auto column : CaptureFile::allColumns) {
        names << CaptureFile::columnName(column);
        EXPECT_EQ(CaptureFile::column(CaptureFile::columnName(column)), column);
    }
    EXPECT_EQ(names, (QStringList{"id", "path", "fileSize", "starRating", "colorTag", "exposureDate",
                                  "exposureAperture", "exposureShutterSpeed", "exposureISO", "metadataSource",
                                  "shotlistId"}));
    EXPECT_FALSE(CaptureFile::column(QStringLiteral("shotlistID")).has_value());
    EXPECT_FALSE(CaptureFile::column(QStringLiteral("nothing")).has_value());
}

// The exposure date is stored as UTC text with milliseconds, and the source as its lowercase name.
// insert leaves the passed value without an id, so the test copies lastInsertedRowID into it
// before comparing the value and its hash with the fetched record. assignedShot follows shotlistId
// to the shot row named "S".
TEST(CaptureFile, StoredRowRoundTripsWithTheDateAsText) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        Shot shot(std::nullopt, QStringLiteral("S"));
        insert(db, shot);
        auto file =
            *CaptureFile::create(QStringLiteral("S/A.iiq"), db.lastInsertedRowID(), fullMetadata(), {77});
        insert(db, file);
        EXPECT_FALSE(file.id.has_value());
        const std::int64_t id = db.lastInsertedRowID();
        EXPECT_EQ(db.fetchValue<QString>(QStringLiteral("SELECT exposureDate FROM captureFile")),
                  QStringLiteral("2024-03-05 14:07:09.250"));
        EXPECT_EQ(db.fetchValue<QString>(QStringLiteral("SELECT metadataSource FROM captureFile")),
                  QStringLiteral("cos"));
        const CaptureFile stored = find<CaptureFile>(db, id);
        file.id = id;
        EXPECT_EQ(stored, file);
        EXPECT_EQ(qHash(stored), qHash(file));
        EXPECT_EQ(stored.assignedShot().fetchOne(db)->name, QStringLiteral("S"));
    });
}

// Raw SQL puts values into captureFile that the record refuses, and fetching all rows must throw
// RowDecodingError. The error names the column, the row and the offending value. Source names are
// case-sensitive, so 'XMP' fails, as does the empty text.
TEST(CaptureFile, RowOutsideItsSetsFailsNamingTheRow) {
    struct Case {
        const char* column;
        const char* value;
        const char* fragment;
    };
    const std::vector<Case> cases{
        {"colorTag", "8", "8 is no ColorTag"},
        {"colorTag", "-1", "-1 is no ColorTag"},
        {"metadataSource", "'XMP'", "'XMP' is no metadata source"},
        {"metadataSource", "''", "'' is no metadata source"},
    };
    for (const Case& c : cases) {
        // A fresh document per case, with one good row inserted first, keeps the bad row at id 2.
        // The message must therefore name that row and not merely the first one fetched.
        auto queue = preparedDocument();
        try {
            queue->write([&](Database& db) {
                db.execute(QStringLiteral("INSERT INTO captureFile (path) VALUES ('good.iiq')"));
                db.execute(QStringLiteral("INSERT INTO captureFile (path, %1) VALUES ('bad.iiq', %2)")
                               .arg(QString::fromUtf8(c.column), QString::fromUtf8(c.value)));
                return CaptureFile::all().fetchAll(db);
            });
            // Reached only when the write returned, that is, when the bad row was decoded instead
            // of rejected.
            ADD_FAILURE() << c.column << " " << c.value << " was read";
        } catch (const RowDecodingError& error) {
            EXPECT_EQ(error.column(), QString::fromUtf8(c.column));
            EXPECT_TRUE(error.description().contains(QStringLiteral("captureFile row id 2")))
                << error.description().toStdString();
            EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.fragment)))
                << error.description().toStdString();
        }
    }
}

// Files a and d belong to shot 1, b to shot 2, and c and e to no shot. filterShot(nullopt) selects
// the same rows as filterShotIsNull(true). filterShots with an empty list matches no row rather
// than every row.
TEST(CaptureFile, ShotFilters) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        for (const char* name : {"S1", "S2"}) {
            Shot shot(std::nullopt, QString::fromUtf8(name));
            insert(db, shot);
        }
        const std::vector<std::pair<const char*, std::optional<std::int64_t>>> files{
            {"a.iiq", 1}, {"b.iiq", 2}, {"c.iiq", std::nullopt}, {"d.iiq", 1}, {"e.iiq", std::nullopt}};
        for (const auto& [path, shot] : files) {
            CaptureFile file(std::nullopt, QString::fromUtf8(path), 1, 0, ColorTag::none, shot);
            insert(db, file);
        }
        const auto ordered = [](const CaptureFileRequest& request) { return request.orderByPath(); };
        const std::vector<QString> unassigned{QStringLiteral("c.iiq"), QStringLiteral("e.iiq")};
        EXPECT_EQ(paths(ordered(CaptureFile::all().filterShot(std::nullopt)).fetchAll(db)), unassigned);
        EXPECT_EQ(paths(ordered(CaptureFile::all().filterShotIsNull(true)).fetchAll(db)), unassigned);
        EXPECT_EQ(paths(ordered(CaptureFile::all().filterShotIsNull(false)).fetchAll(db)),
                  (std::vector<QString>{"a.iiq", "b.iiq", "d.iiq"}));
        EXPECT_EQ(paths(ordered(CaptureFile::all().filterShot(1)).fetchAll(db)),
                  (std::vector<QString>{"a.iiq", "d.iiq"}));
        EXPECT_EQ(paths(ordered(CaptureFile::all().filterShots({2, 1})).fetchAll(db)),
                  (std::vector<QString>{"a.iiq", "b.iiq", "d.iiq"}));
        EXPECT_TRUE(CaptureFile::all().filterShots({}).fetchAll(db).empty());
        // Conditions join with AND and the request called on stays as it was.
        const auto shotOne = CaptureFile::all().filterShot(1);
        // Shot 1 and no shot cannot both hold, so the combined request counts 0. shotOne itself
        // still counts its 2 files.
        EXPECT_EQ(shotOne.filterShotIsNull(true).fetchCount(db), 0);
        EXPECT_EQ(shotOne.fetchCount(db), 2);
    });
}

// orderByPath, and ordering by the path column alone, ignore case and compare digit runs as
// numbers, giving IMG_2, img_3, IMG_10. With a column list, every size is 1, so the path breaks
// the tie in byte order: "IMG_10" before "IMG_2" because '1' precedes '2', and both before "img_3"
// because uppercase bytes precede lowercase.
TEST(CaptureFile, OrderByPathIsLocalizedAndNumeric) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        for (const char* path : {"IMG_10.iiq", "img_3.iiq", "IMG_2.iiq"}) {
            CaptureFile file(std::nullopt, QString::fromUtf8(path), 1, 0, ColorTag::none, std::nullopt);
            insert(db, file);
        }
        EXPECT_EQ(paths(CaptureFile::all().orderByPath().fetchAll(db)),
                  (std::vector<QString>{"IMG_2.iiq", "img_3.iiq", "IMG_10.iiq"}));
        EXPECT_EQ(paths(CaptureFile::all().order(CaptureFile::Columns::path).fetchAll(db)),
                  (std::vector<QString>{"IMG_2.iiq", "img_3.iiq", "IMG_10.iiq"}));
        // A list of columns compares byte by byte.
        EXPECT_EQ(paths(CaptureFile::all()
                            .order(std::vector{CaptureFile::Columns::fileSize, CaptureFile::Columns::path})
                            .fetchAll(db)),
                  (std::vector<QString>{"IMG_10.iiq", "IMG_2.iiq", "img_3.iiq"}));
    });
}

// On an empty table totalFileSize gives 0.0 while sumFileSize gives no value. A filter that
// matches no row (shot 5) also gives no sum. With files of 10 and 32 bytes both forms give 42.
TEST(CaptureFile, FileSizeAggregates) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        EXPECT_EQ(CaptureFile::all().totalFileSize().fetchValue<double>(db), 0.0);
        EXPECT_FALSE(CaptureFile::all().sumFileSize().fetchValue<std::int64_t>(db).has_value());
        for (const auto& [path, size] : {std::pair{"a.iiq", 10}, std::pair{"b.iiq", 32}}) {
            CaptureFile file(std::nullopt, QString::fromUtf8(path), size, 0, ColorTag::none, std::nullopt);
            insert(db, file);
        }
        EXPECT_EQ(CaptureFile::all().totalFileSize().fetchValue<double>(db), 42.0);
        EXPECT_EQ(CaptureFile::all().sumFileSize().fetchValue<std::int64_t>(db), 42);
        EXPECT_EQ(CaptureFile::all().filterShot(5).sumFileSize().fetchValue<std::int64_t>(db), std::nullopt);
    });
}

// a.iiq has two missing outputs, b.iiq one existing output, c.iiq no output, and d.iiq a missing
// output but no shot. Keeping assigned files that have a missing output and grouping by path
// leaves a.iiq once, although it joins two outputs. fetchCount counts that group as 1. Filtering
// on output existence without joiningOutputFiles throws DatabaseError.
TEST(CaptureFile, MissingOutputCountThroughTheJoin) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(QStringLiteral(
            "INSERT INTO shotlist (name) VALUES ('S');"
            "INSERT INTO matchingPattern (name, pattern, isOutput) VALUES ('JPEG', 'x', 1), ('TIFF', 'y', 1);"
            "INSERT INTO captureFile (path, shotlistId) VALUES ('a.iiq', 1), ('b.iiq', 1), ('c.iiq', 1), "
            "('d.iiq', NULL);"
            "INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) VALUES "
            "('a.jpg', 0, 1, 1), ('a.tif', 0, 1, 2), ('b.jpg', 1, 2, 1), ('d.jpg', 0, 4, 1)"));
        const auto missing =
            CaptureFile::all().joiningOutputFiles().filterShotIsNull(false).filterOutputExists(false).group(
                CaptureFile::Columns::path);
        EXPECT_EQ(missing.fetchCount(db), 1);
        EXPECT_EQ(paths(missing.fetchAll(db)), std::vector<QString>{QStringLiteral("a.iiq")});
        EXPECT_THROW(CaptureFile::all().filterOutputExists(true).fetchAll(db), DatabaseError);
    });
}

// Shot "Empty" has no files but still appears, with a sum of 0.0. c.iiq has no shot and adds to
// neither shot, so S sums 10 + 32 = 42. Rows are fetched raw so that the annotation column
// captureFileFileSizeSum can be read beside the decoded Shot. The order by id puts S first.
TEST(CaptureFile, ShotsAnnotatedWithTheirTotalFileSize) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO shotlist (name) VALUES ('S'), ('Empty');"
                           "INSERT INTO captureFile (path, fileSize, shotlistId) VALUES ('a.iiq', 10, 1), "
                           "('b.iiq', 32, 1), ('c.iiq', 5, NULL)"));
        const auto rows = Shot::all()
                              .annotatedWithCaptureFiles({CaptureFile::shotTotalFileSize()})
                              .order(QStringLiteral("\"shotlist\".\"id\""))
                              .fetchRows(db);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(Shot::fromRow(rows[0]).name, QStringLiteral("S"));
        EXPECT_EQ(rows[0].get<double>(u"captureFileFileSizeSum"), 42.0);
        EXPECT_EQ(rows[1].get<double>(u"captureFileFileSizeSum"), 0.0);
    });
}
