/*
 * Tests the descriptor kind table and the conversions between values and descriptors. These cover
 * text, numbers, booleans, dates, file URLs, lists, optionals, byte strings and enumerations
 * through their raw value. Reading tests check both accepted and refused descriptor types. Writing
 * tests check the 32-bit limit, which throws DescriptorConversionError, and lists built from
 * one-based positions.
 */
#include "capture_one/corvane/AppleEventDescriptorRepresentable.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace {

using namespace Corvane;
using Platform::fourCharCode;

// One row per descriptor kind: the case, its code as text and its expected description.
struct TypeRow {
    DescriptorType type;
    const char* code;
    const char* text;
};

// Names the case where the test log shows its parameter.
void PrintTo(const TypeRow& row, std::ostream* out) {
    *out << row.text;
}

class DescriptorTypeTable : public ::testing::TestWithParam<TypeRow> {};

TEST_P(DescriptorTypeTable, CodeAndDescription) {
    const TypeRow row = GetParam();
    FourCharCode code = 0;
    // Each character shifts the earlier ones up eight bits, so the first character ends in the
    // highest byte. The unknown row has no characters and leaves the code at 0.
    for (const char c : QByteArray(row.code)) {
        code = (code << 8) | std::uint8_t(c);
    }
    EXPECT_EQ(FourCharCode(row.type), code);
    EXPECT_EQ(description(row.type), row.text);
    // Looking up each code must give back its case. This includes 0, which gives unknown.
    EXPECT_EQ(descriptorTypeFromCode(code), row.type);
}

INSTANTIATE_TEST_SUITE_P(
    AllCases, DescriptorTypeTable,
    ::testing::Values(
        TypeRow{DescriptorType::int32, "long", "int32"}, TypeRow{DescriptorType::string, "utxt", "string"},
        TypeRow{DescriptorType::char_, "TEXT", "char"}, TypeRow{DescriptorType::list, "list", "list"},
        TypeRow{DescriptorType::record, "reco", "record"},
        TypeRow{DescriptorType::boolean, "bool", "boolean"},
        TypeRow{DescriptorType::true_, "true", "boolean (true)"},
        TypeRow{DescriptorType::false_, "fals", "boolean (false)"},
        TypeRow{DescriptorType::date, "ldt ", "date"}, TypeRow{DescriptorType::null, "null", "null"},
        TypeRow{DescriptorType::applicationURL, "aprl", "applicationURL"},
        TypeRow{DescriptorType::bundleIdentifier, "bund", "bundleIdentifier"},
        TypeRow{DescriptorType::double_, "doub", "double"},
        TypeRow{DescriptorType::fileURL, "furl", "fileURL"},
        TypeRow{DescriptorType::processIdentifier, "kpid", "processIdentifier"},
        TypeRow{DescriptorType::missingValue, "type", "missingValue"},
        TypeRow{DescriptorType::unknown, "", "unknown"}));

TEST(DescriptorType, UnlistedCodes) {
    EXPECT_EQ(allDescriptorTypes().size(), 17u);
    EXPECT_EQ(descriptorTypeFromCode(fourCharCode("utf8")), std::nullopt);
    // A descriptor whose code is not in the table reads as unknown, not as an error.
    EXPECT_EQ(typeOfDescriptor(AppleEventDescriptor(fourCharCode("utf8"), "a")), DescriptorType::unknown);
    EXPECT_EQ(typeOfDescriptor(AppleEventDescriptor::enumCode(fourCharCode("CCal"))),
              DescriptorType::unknown);
    // The missing value is a type-code descriptor, so its kind comes from its descriptor type, not
    // from the code it holds.
    EXPECT_EQ(typeOfDescriptor(missingValue()), DescriptorType::missingValue);
}

TEST(DescriptorConversion, Text) {
    EXPECT_EQ(descriptorType<QString>(), DescriptorType::string);
    EXPECT_EQ(toDescriptor(QString("Shots")).descriptorType(), fourCharCode("utxt"));
    EXPECT_EQ(fromDescriptor<QString>(AppleEventDescriptor::string("Shots")), "Shots");
    // Only 'utxt' text reads as QString; the 'TEXT' kind is refused.
    EXPECT_EQ(fromDescriptor<QString>(AppleEventDescriptor(fourCharCode("TEXT"), "Shots")), std::nullopt);
    EXPECT_EQ(fromDescriptor<QString>(AppleEventDescriptor::int32(7)), std::nullopt);
}

TEST(DescriptorConversion, Numbers) {
    EXPECT_EQ(toDescriptor(qint64(7)), AppleEventDescriptor::int32(7));
    EXPECT_EQ(fromDescriptor<double>(AppleEventDescriptor::int32(7)), 7.0);
    EXPECT_EQ(fromDescriptor<qint64>(AppleEventDescriptor::int32(7)), 7);
    // A real read as an integer is truncated, so 2.5 gives 2. A real is not read as a boolean, and
    // a numeric string is not read as a number.
    EXPECT_EQ(fromDescriptor<qint64>(AppleEventDescriptor::real(2.5)), 2);
    EXPECT_EQ(fromDescriptor<double>(AppleEventDescriptor::real(2.5)), 2.5);
    EXPECT_EQ(fromDescriptor<bool>(AppleEventDescriptor::real(2.5)), std::nullopt);
    EXPECT_EQ(fromDescriptor<double>(AppleEventDescriptor::string("2")), std::nullopt);
}

struct TruncationRow {
    double real;
    std::optional<qint64> integer;
};

// Names the case where the test log shows its parameter.
void PrintTo(const TruncationRow& row, std::ostream* out) {
    *out << row.real;
}

class RealToInteger : public ::testing::TestWithParam<TruncationRow> {};

// Truncation is toward zero: 3.9 gives 3 and -3.9 gives -3.
TEST_P(RealToInteger, TruncatesTowardZeroWithinRange) {
    EXPECT_EQ(fromDescriptor<qint64>(AppleEventDescriptor::real(GetParam().real)), GetParam().integer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealToInteger,
    ::testing::Values(TruncationRow{3.9, 3}, TruncationRow{-3.9, -3}, TruncationRow{0.0, 0},
                      TruncationRow{-9223372036854775808.0, std::numeric_limits<qint64>::min()},
                      TruncationRow{9223372036854775808.0, std::nullopt},
                      TruncationRow{std::numeric_limits<double>::infinity(), std::nullopt},
                      TruncationRow{std::numeric_limits<double>::quiet_NaN(), std::nullopt}));

class IntegerRange : public ::testing::TestWithParam<qint64> {};

// qint64 values are written as 32-bit descriptors, so toDescriptor refuses them just as
// int32Descriptor does.
TEST_P(IntegerRange, OutsideThirtyTwoBitsIsRefused) {
    EXPECT_THROW(int32Descriptor(GetParam()), DescriptorConversionError);
    EXPECT_THROW(toDescriptor(GetParam()), DescriptorConversionError);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerRange,
                         ::testing::Values(qint64(2147483648LL), qint64(-2147483649LL), qint64(4294967296LL),
                                           std::numeric_limits<qint64>::max()));

TEST(DescriptorConversion, ThirtyTwoBitBoundsAreWritten) {
    EXPECT_EQ(toDescriptor(qint64(2147483647)).int32Value(), 2147483647);
    // Both 32-bit limits are written unchanged.
    EXPECT_EQ(toDescriptor(qint64(-2147483648LL)).int32Value(), std::numeric_limits<std::int32_t>::min());
    try {
        int32Descriptor(4294967296LL);
        FAIL();
    } catch (const DescriptorConversionError& error) {
        // The failure reason quotes the refused integer in full.
        EXPECT_EQ(error.failureReason(), "The integer 4294967296 does not fit in a 32-bit descriptor.");
    }
}

TEST(DescriptorConversion, Booleans) {
    EXPECT_EQ(toDescriptor(true).descriptorType(), fourCharCode("bool"));
    EXPECT_EQ(fromDescriptor<bool>(AppleEventDescriptor::booleanConstant(true)), true);
    EXPECT_EQ(fromDescriptor<bool>(AppleEventDescriptor::booleanConstant(false)), false);
    // Both the true/false constants and a plain boolean descriptor read as bool. An integer 1 is
    // refused.
    EXPECT_EQ(fromDescriptor<bool>(AppleEventDescriptor::boolean(false)), false);
    EXPECT_EQ(fromDescriptor<bool>(AppleEventDescriptor::int32(1)), std::nullopt);
}

TEST(DescriptorConversion, DatesAndFileURLs) {
    const QDateTime date(QDate(2023, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
    // A UTC date survives a write and a read unchanged.
    EXPECT_EQ(fromDescriptor<QDateTime>(toDescriptor(date)), date);
    EXPECT_EQ(fromDescriptor<QDateTime>(AppleEventDescriptor::string("2023")), std::nullopt);
    const QUrl folder = QUrl::fromLocalFile("/Volumes/Shoot/Capture/Shot 1");
    EXPECT_EQ(toDescriptor(folder).descriptorType(), fourCharCode("furl"));
    EXPECT_EQ(fromDescriptor<QUrl>(toDescriptor(folder)), folder);
    // A string holding a path also reads as the file URL of that path. The null descriptor does
    // not read as a URL at all.
    EXPECT_EQ(fromDescriptor<QUrl>(AppleEventDescriptor::string("/Volumes/Shoot/Capture/Shot 1")), folder);
    EXPECT_EQ(fromDescriptor<QUrl>(AppleEventDescriptor::nullDescriptor()), std::nullopt);
}

TEST(DescriptorConversion, ListsDropUnreadableItems) {
    const auto mixed = listDescriptor({AppleEventDescriptor::string("a"), AppleEventDescriptor::int32(3),
                                       AppleEventDescriptor::string("b")});
    // A list reads item by item and drops the ones that do not convert, so "a", 3, "b" gives "a"
    // and "b". A descriptor that is not a list gives none.
    EXPECT_EQ(fromDescriptor<QStringList>(mixed), QStringList({"a", "b"}));
    EXPECT_EQ(fromDescriptor<QStringList>(AppleEventDescriptor::listDescriptor()), QStringList());
    EXPECT_EQ(fromDescriptor<QStringList>(AppleEventDescriptor::string("a")), std::nullopt);
    EXPECT_EQ(descriptorType<QStringList>(), DescriptorType::list);
    const auto written = toDescriptor(QList<qint64>{1, 2, 3});
    ASSERT_EQ(written.numberOfItems(), 3);
    // The written list is one-based, so position 3 holds the third item.
    EXPECT_EQ(written.descriptorAtIndex(3), AppleEventDescriptor::int32(3));
    // One item over 32 bits makes the whole list write throw.
    EXPECT_THROW(toDescriptor(QList<qint64>{1, qint64(1) << 40}), DescriptorConversionError);
}

TEST(DescriptorConversion, Optionals) {
    // An empty optional is written as the missing value, and a present one as its inner value.
    EXPECT_EQ(toDescriptor(std::optional<QString>()), missingValue());
    EXPECT_EQ(toDescriptor(std::optional<QString>("x")), AppleEventDescriptor::string("x"));
    // Reading the missing value as an optional text gives no result.
    EXPECT_EQ(fromDescriptor<std::optional<QString>>(missingValue()), std::nullopt);
    const auto present = fromDescriptor<std::optional<QString>>(AppleEventDescriptor::string("x"));
    ASSERT_TRUE(present);
    EXPECT_EQ(*present, "x");
    // An optional's descriptor kind is that of its inner type.
    EXPECT_EQ(descriptorType<std::optional<QString>>(), DescriptorType::string);
}

TEST(DescriptorConversion, ByteStrings) {
    // A byte string reads the raw data of a descriptor of any type. Writing one always throws, and
    // its kind is unknown.
    EXPECT_EQ(fromDescriptor<QByteArray>(AppleEventDescriptor(fourCharCode("abcd"), "\x01\x02")), "\x01\x02");
    EXPECT_THROW(toDescriptor(QByteArray("x")), DescriptorConversionError);
    EXPECT_EQ(descriptorType<QByteArray>(), DescriptorType::unknown);
}

enum class Flavour { plain, salted };

} // namespace

// Gives Flavour a text raw value, so it converts to and from descriptors through QString.
template <>
struct Corvane::RawValueTraits<Flavour> {
    using RawValue = QString;
    static QString rawValue(Flavour value) { return value == Flavour::plain ? "plain" : "salted"; }
    // Any text other than the two known values gives none.
    static std::optional<Flavour> fromRawValue(const QString& raw) {
        if (raw == "plain") {
            return Flavour::plain;
        }
        if (raw == "salted") {
            return Flavour::salted;
        }
        return std::nullopt;
    }
};

namespace {

TEST(DescriptorConversion, EnumerationsThroughTheirRawValue) {
    EXPECT_EQ(toDescriptor(Flavour::salted), AppleEventDescriptor::string("salted"));
    EXPECT_EQ(fromDescriptor<Flavour>(AppleEventDescriptor::string("plain")), Flavour::plain);
    // An unknown raw text and a non-text descriptor both fail to read.
    EXPECT_EQ(fromDescriptor<Flavour>(AppleEventDescriptor::string("sweet")), std::nullopt);
    EXPECT_EQ(fromDescriptor<Flavour>(AppleEventDescriptor::int32(1)), std::nullopt);
    EXPECT_EQ(descriptorType<Flavour>(), DescriptorType::string);
}

TEST(DescriptorOperations, MissingValueAndLists) {
    EXPECT_TRUE(isMissingValue(AppleEventDescriptor::nullDescriptor()));
    EXPECT_TRUE(isMissingValue(missingValue()));
    // An empty string is a present value, not a missing one.
    EXPECT_FALSE(isMissingValue(AppleEventDescriptor::string("")));
    EXPECT_EQ(missingValue().typeCodeValue(), fourCharCode("msng"));
    const QList<QUrl> urls{QUrl::fromLocalFile("/a b"), QUrl::fromLocalFile("/é")};
    EXPECT_EQ(fileURLListDescriptor(urls).descriptorAtIndex(2), AppleEventDescriptor::fileURL(urls[1]));
    EXPECT_EQ(pathListDescriptor(urls).descriptorAtIndex(1), AppleEventDescriptor::string("/a b"));
    // A path list holds the plain local path, spaces and non-ASCII letters included, not the
    // encoded URL form.
    EXPECT_EQ(pathListDescriptor(urls).descriptorAtIndex(2), AppleEventDescriptor::string("/é"));
    EXPECT_EQ(stringListDescriptor({"x", "y"}).numberOfItems(), 2);
    EXPECT_EQ(listDescriptor({}).numberOfItems(), 0);
    // An empty input still gives a list-typed descriptor.
    EXPECT_TRUE(listDescriptor({}).isList());
}

} // namespace
