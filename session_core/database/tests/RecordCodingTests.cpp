/*
 * Checks how Keelstone records and enum-like values convert to and from JSON through JsonEncoder,
 * JsonDecoder and Codable. Tags and statuses encode as bare integers, and records encode as keyed
 * objects named after their fields. Decoding throws DecodingError for out-of-range values, wrong
 * JSON shapes and missing fields. Most tests round-trip a value through encode and decode and
 * compare the result with the original.
 */
#include "session_core/database/RecordCoding.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Keelstone;
using namespace TessExtensions;

namespace {

// Encodes to JSON bytes and decodes back as the same type, so a field lost on the way shows as an
// inequality in the caller's EXPECT_EQ, and a decoding failure throws out of the test.
template <typename T>
T roundTrip(const T& value) {
    return JsonDecoder().decode<T>(JsonEncoder().encode(value));
}

// Sets every optional exposure field, including a UTC date with milliseconds, so the round trip
// and the key list below see all keys; the bare file in RecordsRoundTrip leaves them unset.
CaptureFile fullFile() {
    CaptureFile file(4, QStringLiteral("Shot/A.iiq"), 2048, 3, ColorTag::blue, 2);
    file.exposureDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), QTimeZone::utc());
    file.exposureAperture = 5.6;
    file.exposureShutterSpeed = 0.004;
    file.metadataSource = CaptureOneMetadata::Source::eip;
    file.exposureISO = 200;
    return file;
}

} // namespace

// Enums travel as JSON numbers, not names: ShotStatus takes an arbitrary value such as 1028, while
// ColorTag rejects 8, and a Source given as a string fails to decode.
TEST(RecordCoding, TagsAndStatusesAreBareIntegers) {
    EXPECT_EQ(JsonEncoder().encode(ColorTag::purple), QByteArray("7"));
    EXPECT_EQ(JsonEncoder().encode(ShotStatus(1028)), QByteArray("1028"));
    EXPECT_EQ(JsonDecoder().decode<ColorTag>(QByteArray("5")), ColorTag::blue);
    EXPECT_THROW(JsonDecoder().decode<ColorTag>(QByteArray("8")), DecodingError);
    EXPECT_THROW(JsonDecoder().decode<CaptureOneMetadata::Source>(QByteArray("\"XMP\"")), DecodingError);
}

TEST(RecordCoding, RecordsRoundTrip) {
    Shot shot(3, QStringLiteral("Look"), QStringLiteral("L"), QStringLiteral("Set"));
    shot.status = ShotStatus(1025);
    EXPECT_EQ(roundTrip(shot), shot);
    // A Shot without an id must survive the round trip too, so a missing id decodes as nullopt
    // rather than failing.
    EXPECT_EQ(roundTrip(Shot(std::nullopt, QStringLiteral("New"))),
              Shot(std::nullopt, QStringLiteral("New")));
    EXPECT_EQ(roundTrip(fullFile()), fullFile());
    const CaptureFile bare(std::nullopt, QStringLiteral("B.iiq"), 0, 0, ColorTag::none, std::nullopt);
    EXPECT_EQ(roundTrip(bare), bare);

    // One output name contains double quotes, so the encoder must escape them inside the JSON
    // string.
    CaptureFileStatus status{fullFile(),
                             {{QStringLiteral("JPEG"), true}, {QStringLiteral("Web \"s\""), false}}};
    EXPECT_EQ(roundTrip(status), status);

    ShotInfo info;
    info.shot = shot;
    info.captureFileCount = 4;
    info.captureFileFileSizeSum = 4096;
    info.ratedFiles = 1;
    info.taggedFiles = 2;
    info.outputCounts = {{QStringLiteral("JPEG"), 3}};
    EXPECT_EQ(roundTrip(info), info);
}

TEST(RecordCoding, KeyedContainersUseTheFieldNames) {
    // Inspects the tree Codable builds before serialization; QVariantMap returns its keys sorted,
    // so the expected lists are alphabetical rather than in declaration order.
    const QVariantMap tree = Codable<CaptureFileStatus>::encode({fullFile(), {}}).toMap();
    EXPECT_EQ(tree.keys(), (QStringList{"captureFile", "outputStatus"}));
    EXPECT_EQ(
        tree.value(QStringLiteral("captureFile")).toMap().keys(),
        (QStringList{"colorTag", "exposureAperture", "exposureDate", "exposureISO", "exposureShutterSpeed",
                     "fileSize", "id", "metadataSource", "path", "shotlistID", "starRating"}));
    // A Shot with no id and default fields yields only name and status, so unset optionals are
    // left out rather than written as null.
    const QVariantMap shot = Codable<Shot>::encode(Shot(std::nullopt, QStringLiteral("S"))).toMap();
    EXPECT_EQ(shot.keys(), (QStringList{"name", "status"}));
    // ShotInfo without its count fields fails to decode, so those keys are required; an array
    // given where an object is expected fails as well.
    EXPECT_THROW(JsonDecoder().decode<ShotInfo>(QByteArray("{\"shot\": {\"name\": \"S\", \"status\": 0}}")),
                 DecodingError);
    EXPECT_THROW(JsonDecoder().decode<Shot>(QByteArray("[1]")), DecodingError);
}
