/*
 * Checks each enumeration that travels to and from Capture One: its raw value, its lookup from raw
 * text or number, the Apple event descriptor it encodes to, whether a descriptor reads back into
 * it, and its round trip through the Codable tree coding. The code-only enumerations (client
 * viewer mode, collection sort order, selection change) encode to enum codes but never decode from
 * a descriptor. Live view status does decode from its codes. Orientation and color tag travel as
 * integers. The tests that change process-wide settings restore them before they return, so that
 * later tests see the defaults.
 */
#include "capture_one/capture_one/CaptureOrientation.h"
#include "capture_one/capture_one/ClientViewerMode.h"
#include "capture_one/capture_one/CollectionSortOrder.h"
#include "capture_one/capture_one/ColorTag.h"
#include "capture_one/capture_one/LiveViewStatus.h"
#include "capture_one/capture_one/RenameOption.h"
#include "capture_one/capture_one/SelectionChange.h"

#include <gtest/gtest.h>
#include <ostream>
#include <utility>

namespace {

using namespace CaptureOne;
using Corvane::AppleEventDescriptor;
using Platform::fourCharCode;

// Builds an enum-code descriptor from four characters written as a literal.
AppleEventDescriptor enumCode(const char (&code)[5]) {
    return AppleEventDescriptor::enumCode(fourCharCode(code));
}

// Encodes through the Codable specialisation into the QVariant tree that the coders use.
template <typename E>
QVariant encoded(E value) {
    return TessExtensions::Codable<E>::encode(value);
}

// The inverse of encoded. For an unknown raw value it throws TessExtensions::DecodingError rather
// than returning a default.
template <typename E>
E decoded(const QVariant& tree) {
    return TessExtensions::Codable<E>::decode(tree);
}

// Every kind of descriptor that must never read as a code-only enumeration.
std::vector<AppleEventDescriptor> anyDescriptors() {
    // The list mixes the exact codes that ClientViewerMode::pin, CollectionSortOrder::name and
    // SelectionChange::previousCollection encode to, the same code as a type code, raw-value
    // strings, an integer and an empty descriptor. So a pass means that no descriptor at all, not
    // even an enumeration's own output, decodes.
    return {enumCode("CVpi"),
            enumCode("CEnm"),
            enumCode("SPCo"),
            AppleEventDescriptor::typeCode(fourCharCode("CVpi")),
            AppleEventDescriptor::string("pin"),
            AppleEventDescriptor::string("name"),
            AppleEventDescriptor::string("previous collection"),
            AppleEventDescriptor::int32(1),
            AppleEventDescriptor()};
}

// name labels the gtest case, raw is the raw value, code is the enum code (0 where the case has
// none), and description is the display text where one is checked.
struct CodeRow {
    const char* name;
    QString raw;
    Platform::FourCharCode code;
    QString description;
};

// Names the case where the test log shows its parameter: the tables pair each case with its
// row, whose name says both.
template <typename Enumeration>
void PrintTo(const std::pair<Enumeration, CodeRow>& row, std::ostream* out) {
    *out << row.second.name;
}

class ClientViewerModeCodes : public ::testing::TestWithParam<std::pair<ClientViewerMode, CodeRow>> {};

// For client viewer modes the raw value is the case name. Encoding and lookup are checked here,
// and decoding from a descriptor is left to CodeOnlyEnumerations.
TEST_P(ClientViewerModeCodes, Table) {
    const auto& [mode, row] = GetParam();
    EXPECT_EQ(rawValue(mode), row.raw);
    EXPECT_EQ(clientViewerModeFromRawValue(row.raw), mode);
    EXPECT_EQ(Corvane::toDescriptor(mode), AppleEventDescriptor::enumCode(row.code));
    EXPECT_EQ(decoded<ClientViewerMode>(encoded(mode)), mode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientViewerModeCodes,
    ::testing::Values(
        std::pair{ClientViewerMode::inactive, CodeRow{"inactive", "inactive", fourCharCode("CVno"), ""}},
        std::pair{ClientViewerMode::pin, CodeRow{"pin", "pin", fourCharCode("CVpi"), ""}},
        std::pair{ClientViewerMode::selection, CodeRow{"selection", "selection", fourCharCode("CVse"), ""}},
        std::pair{ClientViewerMode::lastCapture,
                  CodeRow{"lastCapture", "lastCapture", fourCharCode("CVca"), ""}}),
    [](const auto& info) { return std::string(info.param.second.name); });

class CollectionSortOrderCodes : public ::testing::TestWithParam<std::pair<CollectionSortOrder, CodeRow>> {};

// The same checks as for client viewer modes, plus the display text, which for sort orders is the
// case name spaced and capitalised.
TEST_P(CollectionSortOrderCodes, Table) {
    const auto& [order, row] = GetParam();
    EXPECT_EQ(rawValue(order), row.raw);
    EXPECT_EQ(collectionSortOrderFromRawValue(row.raw), order);
    EXPECT_EQ(Corvane::toDescriptor(order), AppleEventDescriptor::enumCode(row.code));
    EXPECT_EQ(description(order), row.description);
    EXPECT_EQ(decoded<CollectionSortOrder>(encoded(order)), order);
}

using O = CollectionSortOrder;
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectionSortOrderCodes,
    ::testing::Values(
        std::pair{O::name, CodeRow{"name", "name", fourCharCode("CEnm"), "Name"}},
        std::pair{O::date, CodeRow{"date", "date", fourCharCode("CEdt"), "Date"}},
        std::pair{O::rating, CodeRow{"rating", "rating", fourCharCode("CErt"), "Rating"}},
        std::pair{O::colorTag, CodeRow{"colorTag", "colorTag", fourCharCode("CEtg"), "Color Tag"}},
        std::pair{O::cameraLens, CodeRow{"cameraLens", "cameraLens", fourCharCode("CEln"), "Camera Lens"}},
        std::pair{O::ISO, CodeRow{"ISO", "ISO", fourCharCode("CEis"), "ISO"}},
        std::pair{O::focalLength,
                  CodeRow{"focalLength", "focalLength", fourCharCode("CEfl"), "Focal Length"}},
        std::pair{O::width, CodeRow{"width", "width", fourCharCode("CEwi"), "Width"}},
        std::pair{O::height, CodeRow{"height", "height", fourCharCode("CEht"), "Height"}},
        std::pair{O::fileSize, CodeRow{"fileSize", "fileSize", fourCharCode("CEfs"), "File Size"}},
        std::pair{O::processedState,
                  CodeRow{"processedState", "processedState", fourCharCode("CEps"), "Processed State"}},
        std::pair{O::aperture, CodeRow{"aperture", "aperture", fourCharCode("CEap"), "Aperture"}},
        std::pair{O::shutterSpeed,
                  CodeRow{"shutterSpeed", "shutterSpeed", fourCharCode("CEss"), "Shutter Speed"}},
        std::pair{O::fileExtension,
                  CodeRow{"fileExtension", "fileExtension", fourCharCode("CEex"), "File Extension"}},
        std::pair{O::sequenceID, CodeRow{"sequenceID", "sequenceID", fourCharCode("CEsi"), "Sequence ID"}},
        std::pair{O::manual, CodeRow{"manual", "manual", fourCharCode("CEmn"), "Manual"}}),
    [](const auto& info) { return std::string(info.param.second.name); });

class LiveViewStatusCodes : public ::testing::TestWithParam<std::pair<LiveViewStatus, CodeRow>> {};

// Unlike the code-only enumerations, live view status decodes from its own enum code. It does not
// decode from a string holding its raw value, even though it encodes its raw value as text in the
// Codable tree.
TEST_P(LiveViewStatusCodes, Table) {
    const auto& [status, row] = GetParam();
    EXPECT_EQ(rawValue(status), row.raw);
    EXPECT_EQ(Corvane::toDescriptor(status), AppleEventDescriptor::enumCode(row.code));
    EXPECT_EQ(Corvane::fromDescriptor<LiveViewStatus>(AppleEventDescriptor::enumCode(row.code)), status);
    EXPECT_EQ(Corvane::fromDescriptor<LiveViewStatus>(AppleEventDescriptor::string(row.raw)), std::nullopt);
    EXPECT_EQ(description(status), row.description);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveViewStatusCodes,
    ::testing::Values(
        std::pair{LiveViewStatus::closed, CodeRow{"closed", "closed", fourCharCode("CLof"), "Closed"}},
        std::pair{LiveViewStatus::paused, CodeRow{"paused", "paused", fourCharCode("CLpa"), "Paused"}},
        std::pair{LiveViewStatus::running, CodeRow{"running", "running", fourCharCode("CLon"), "Running"}}),
    [](const auto& info) { return std::string(info.param.second.name); });

// Only the three listed codes decode. An unknown code in the same family or an integer gives no
// value. descriptorType reports string here even though toDescriptor emits an enum code.
TEST(LiveViewStatus, OtherCodesGiveNoValue) {
    EXPECT_EQ(Corvane::fromDescriptor<LiveViewStatus>(enumCode("CLxx")), std::nullopt);
    EXPECT_EQ(Corvane::fromDescriptor<LiveViewStatus>(AppleEventDescriptor::int32(1)), std::nullopt);
    EXPECT_EQ(Corvane::descriptorType<LiveViewStatus>(), Corvane::DescriptorType::string);
}

class SelectionChangeCodes : public ::testing::TestWithParam<std::pair<SelectionChange, CodeRow>> {};

// Selection changes use spaced phrases as raw values, and identifier returns the same text. Rows
// with code 0 have no enum code, and their descriptor is the default-constructed one.
TEST_P(SelectionChangeCodes, Table) {
    const auto& [change, row] = GetParam();
    EXPECT_EQ(rawValue(change), row.raw);
    EXPECT_EQ(selectionChangeFromRawValue(row.raw), change);
    EXPECT_EQ(identifier(change), row.raw);
    const AppleEventDescriptor expected =
        row.code == 0 ? AppleEventDescriptor() : AppleEventDescriptor::enumCode(row.code);
    EXPECT_EQ(Corvane::toDescriptor(change), expected);
    EXPECT_EQ(decoded<SelectionChange>(encoded(change)), change);
}

using S = SelectionChange;
// The last four cases have no code, and for none the raw value is "no variants", not "none".
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionChangeCodes,
    ::testing::Values(
        std::pair{S::previousCollection,
                  CodeRow{"previousCollection", "previous collection", fourCharCode("SPCo"), ""}},
        std::pair{S::nextCollection, CodeRow{"nextCollection", "next collection", fourCharCode("SNCo"), ""}},
        std::pair{S::previousSet, CodeRow{"previousSet", "previous set", fourCharCode("SPSe"), ""}},
        std::pair{S::nextSet, CodeRow{"nextSet", "next set", fourCharCode("SNSe"), ""}},
        std::pair{S::previousVariant,
                  CodeRow{"previousVariant", "previous variant", fourCharCode("SPVa"), ""}},
        std::pair{S::nextVariant, CodeRow{"nextVariant", "next variant", fourCharCode("SNVa"), ""}},
        std::pair{S::firstVariant, CodeRow{"firstVariant", "first variant", 0, ""}},
        std::pair{S::lastVariant, CodeRow{"lastVariant", "last variant", 0, ""}},
        std::pair{S::allVariants, CodeRow{"allVariants", "all variants", 0, ""}},
        std::pair{S::none, CodeRow{"none", "no variants", 0, ""}}),
    [](const auto& info) { return std::string(info.param.second.name); });

// allSelectionChanges is a settable, process-wide list that starts with allVariants and none, not
// in declaration order. The test restores the initial list because later tests read the same
// global.
TEST(SelectionChange, AllCasesBeginWithAllVariantsAndCanBeSet) {
    const QList<SelectionChange> initial = allSelectionChanges();
    EXPECT_EQ(initial, (QList<SelectionChange>{S::allVariants, S::none, S::firstVariant, S::lastVariant,
                                               S::previousVariant, S::nextVariant, S::previousSet, S::nextSet,
                                               S::previousCollection, S::nextCollection}));
    setAllSelectionChanges({S::nextSet});
    EXPECT_EQ(allSelectionChanges(), QList<SelectionChange>{S::nextSet});
    setAllSelectionChanges(initial);
}

// fromDescriptor returns no value for every sample descriptor for each of these three
// enumerations.
TEST(CodeOnlyEnumerations, NoDescriptorReadsBack) {
    for (const AppleEventDescriptor& descriptor : anyDescriptors()) {
        EXPECT_EQ(Corvane::fromDescriptor<ClientViewerMode>(descriptor), std::nullopt);
        EXPECT_EQ(Corvane::fromDescriptor<CollectionSortOrder>(descriptor), std::nullopt);
        EXPECT_EQ(Corvane::fromDescriptor<SelectionChange>(descriptor), std::nullopt);
    }
}

// The raw value is an integer, with -1 for auto, and description is the text form.
struct OrientationRow {
    CaptureOrientation orientation;
    qint64 raw;
    QString description;
};

// Names the case where the test log shows its parameter.
void PrintTo(const OrientationRow& row, std::ostream* out) {
    *out << row.description.toStdString();
}

class CaptureOrientations : public ::testing::TestWithParam<OrientationRow> {};

// Three lookups must agree on valid input. fromRawValue takes the integer, fromText the
// description, and fromInteger the integer again. The descriptor is an int32 of the raw value and
// reads back.
TEST_P(CaptureOrientations, Table) {
    const auto& row = GetParam();
    EXPECT_EQ(rawValue(row.orientation), row.raw);
    EXPECT_EQ(description(row.orientation), row.description);
    EXPECT_EQ(captureOrientationFromRawValue(row.raw), row.orientation);
    EXPECT_EQ(captureOrientationFromText(row.description), row.orientation);
    EXPECT_EQ(captureOrientationFromInteger(row.raw), row.orientation);
    const AppleEventDescriptor descriptor = Corvane::toDescriptor(row.orientation);
    EXPECT_EQ(descriptor, AppleEventDescriptor::int32(std::int32_t(row.raw)));
    EXPECT_EQ(Corvane::fromDescriptor<CaptureOrientation>(descriptor), row.orientation);
    EXPECT_EQ(decoded<CaptureOrientation>(encoded(row.orientation)), row.orientation);
}

// The rows list 270 before 180, the same order allCaptureOrientations uses.
INSTANTIATE_TEST_SUITE_P(Cases, CaptureOrientations,
                         ::testing::Values(OrientationRow{CaptureOrientation::auto_, -1, "auto"},
                                           OrientationRow{CaptureOrientation::degree0, 0, "0"},
                                           OrientationRow{CaptureOrientation::degree90, 90, "90"},
                                           OrientationRow{CaptureOrientation::degree270, 270, "270"},
                                           OrientationRow{CaptureOrientation::degree180, 180, "180"}));

// On unknown input fromInteger and fromText fall back to auto, while fromRawValue and
// fromDescriptor give no value. Text must match exactly, so " 90" also falls back to auto.
TEST(CaptureOrientation, LiteralFormsFallBackToAuto) {
    EXPECT_EQ(captureOrientationFromInteger(45), CaptureOrientation::auto_);
    EXPECT_EQ(captureOrientationFromRawValue(45), std::nullopt);
    EXPECT_EQ(captureOrientationFromText("45"), CaptureOrientation::auto_);
    EXPECT_EQ(captureOrientationFromText(" 90"), CaptureOrientation::auto_);
    EXPECT_EQ(
        allCaptureOrientations(),
        (std::array{CaptureOrientation::auto_, CaptureOrientation::degree0, CaptureOrientation::degree90,
                    CaptureOrientation::degree270, CaptureOrientation::degree180}));
    EXPECT_EQ(Corvane::fromDescriptor<CaptureOrientation>(AppleEventDescriptor::int32(45)), std::nullopt);
}

// DescriptorConversion<CaptureOrientation>::type is a static, writable setting that changes
// descriptorType for the whole process. The test sets it back to int32 because other tests rely on
// that value.
TEST(CaptureOrientation, DescriptorTypeIsAProcessWideSetting) {
    EXPECT_EQ(Corvane::descriptorType<CaptureOrientation>(), Corvane::DescriptorType::int32);
    Corvane::DescriptorConversion<CaptureOrientation>::type = Corvane::DescriptorType::string;
    EXPECT_EQ(Corvane::descriptorType<CaptureOrientation>(), Corvane::DescriptorType::string);
    Corvane::DescriptorConversion<CaptureOrientation>::type = Corvane::DescriptorType::int32;
}

// Each tag's raw value equals its index in allColorTags, from 0 to 7, and its identifier is that
// integer. Names are matched case-sensitively in lower case only. Values outside 0..7 and digit
// text give no tag.
TEST(ColorTag, TableAndConversions) {
    const QStringList names{"none", "red", "orange", "yellow", "green", "blue", "pink", "purple"};
    ASSERT_EQ(allColorTags().size(), 8u);
    for (qint64 raw = 0; raw < 8; ++raw) {
        const ColorTag tag = allColorTags()[std::size_t(raw)];
        EXPECT_EQ(rawValue(tag), raw);
        EXPECT_EQ(description(tag), names[raw]);
        EXPECT_EQ(rawValueText(tag), QString::number(raw));
        EXPECT_EQ(identifier(tag), raw);
        EXPECT_EQ(colorTagFromName(names[raw]), tag);
        EXPECT_EQ(Corvane::toDescriptor(tag), AppleEventDescriptor::int32(std::int32_t(raw)));
        EXPECT_EQ(Corvane::fromDescriptor<ColorTag>(AppleEventDescriptor::int32(std::int32_t(raw))), tag);
        EXPECT_EQ(decoded<ColorTag>(encoded(tag)), tag);
    }
    EXPECT_EQ(Corvane::fromDescriptor<ColorTag>(AppleEventDescriptor::int32(8)), std::nullopt);
    EXPECT_EQ(Corvane::fromDescriptor<ColorTag>(AppleEventDescriptor::int32(-1)), std::nullopt);
    EXPECT_EQ(colorTagFromName("Red"), std::nullopt);
    EXPECT_EQ(colorTagFromName("1"), std::nullopt);
    EXPECT_EQ(Corvane::descriptorType<ColorTag>(), Corvane::DescriptorType::int32);
}

// captureCounter travels as "capture". Lookup and descriptor decoding accept only that raw text,
// not the case name.
TEST(RenameOption, CaptureCounterTravelsAsCapture) {
    EXPECT_EQ(rawValue(RenameOption::captureCounter), "capture");
    EXPECT_EQ(renameOptionFromRawValue("captureCounter"), std::nullopt);
    EXPECT_EQ(Corvane::toDescriptor(RenameOption::captureCounter), AppleEventDescriptor::string("capture"));
    EXPECT_EQ(Corvane::fromDescriptor<RenameOption>(AppleEventDescriptor::string("reset")),
              RenameOption::reset);
    EXPECT_EQ(Corvane::fromDescriptor<RenameOption>(AppleEventDescriptor::string("captureCounter")),
              std::nullopt);
    EXPECT_EQ(Corvane::descriptorType<RenameOption>(), Corvane::DescriptorType::string);
}

// Each rejected value is a type or case mismatch. ColorTag 8 is out of range, "Pin" has the wrong
// case, and LiveViewStatus expects text, so the integer 1 fails. The orientation error names the
// type and the invalid integer.
TEST(EnumerationCoding, UnknownRawValuesAreCorruptData) {
    EXPECT_THROW(decoded<ColorTag>(QVariant::fromValue(qint64(8))), TessExtensions::DecodingError);
    EXPECT_THROW(decoded<RenameOption>(QVariant(QString("captureCounter"))), TessExtensions::DecodingError);
    EXPECT_THROW(decoded<ClientViewerMode>(QVariant(QString("Pin"))), TessExtensions::DecodingError);
    EXPECT_THROW(decoded<LiveViewStatus>(QVariant::fromValue(qint64(1))), TessExtensions::DecodingError);
    try {
        decoded<CaptureOrientation>(QVariant::fromValue(qint64(45)));
        FAIL() << "no error";
    } catch (const TessExtensions::DecodingError& error) {
        EXPECT_EQ(error.description(), "Cannot initialize CaptureOrientation from invalid Int value 45");
    }
    // Through a real coder, as a single value.
    EXPECT_EQ(TessExtensions::JsonEncoder().encode(LiveViewStatus::paused), "\"paused\"");
    EXPECT_EQ(TessExtensions::JsonDecoder().decode<CaptureOrientation>(QByteArray("270")),
              CaptureOrientation::degree270);
}

} // namespace
