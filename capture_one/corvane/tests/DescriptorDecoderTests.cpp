/*
 * Tests the decoder that turns AppleEvent descriptors into typed values. A record keeps its fields
 * as one flat list under the userRecordFields keyword, and that list alternates label and value.
 * userRecord builds such records. Exposure, Optionals and Nested each give a static decode that
 * asks a DescriptorDecoding for a keyed container and reads named fields, and
 * DescriptorDecoder().decode<T> calls it. The tests cover key rules, absent versus nil values,
 * list cursor moves, nested values, and the kind and description text of each DecodingError.
 */
#include "capture_one/corvane/DescriptorDecoder.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace Corvane;

// Puts the fields under userRecordFields of an empty record. The list must alternate label and
// value, so {text("a"), text("1")} gives key a with value "1".
AppleEventDescriptor userRecord(const std::vector<AppleEventDescriptor>& fields) {
    AppleEventDescriptor record = AppleEventDescriptor::recordDescriptor();
    record.setParamDescriptor(listDescriptor(fields), Platform::DescriptorCodes::userRecordFields);
    return record;
}

// Used for both labels and values in the field lists.
AppleEventDescriptor text(const QString& value) {
    return AppleEventDescriptor::string(value);
}

// Passing a key set to container limits allKeys to those names, as AllKeysKeepsOnlyTheKeySet
// shows. Both fields use decode, so a missing one throws keyNotFound.
struct Exposure {
    QString shutterSpeed;
    QString apertureValue;

    static Exposure decode(DescriptorDecoding& decoding) {
        const KeyedDecoding record = decoding.container(QStringList{"shutterSpeed", "apertureValue"});
        return Exposure{record.decode<QString>("shutterSpeed"), record.decode<QString>("apertureValue")};
    }
};

// Both fields use decodeIfPresent. An absent label, missingValue() and an empty
// AppleEventDescriptor all come back as nullopt instead of throwing.
struct Optionals {
    std::optional<QString> name;
    std::optional<qint64> count;

    static Optionals decode(DescriptorDecoding& decoding) {
        const KeyedDecoding record = decoding.container();
        return Optionals{record.decodeIfPresent<QString>("name"), record.decodeIfPresent<qint64>("count")};
    }
};

// decode<Exposure> reaches Exposure::decode through the nested record value. decode<QList<qint64>>
// reads a list value.
struct Nested {
    Exposure exposure;
    QList<qint64> numbers;

    static Nested decode(DescriptorDecoding& decoding) {
        const KeyedDecoding record = decoding.container();
        return Nested{record.decode<Exposure>("exposure"), record.decode<QList<qint64>>("numbers")};
    }
};

// Returns the DecodingError the call throws. If the call returns normally, ADD_FAILURE marks the
// test failed without stopping it, and a dataCorrupted error is returned so the caller's later
// checks still run.
template <typename Call>
DecodingError decodingError(Call&& call) {
    try {
        call();
    } catch (const DecodingError& error) {
        return error;
    }
    ADD_FAILURE() << "no decoding error";
    return DecodingError::dataCorrupted({}, "none");
}

// Both orders give the same values, so fields are looked up by label and not by position in the
// list.
TEST(DescriptorDecoder, RecordFieldsInAnyOrder) {
    for (const auto& fields :
         {std::vector{text("shutterSpeed"), text("1/125"), text("apertureValue"), text("8")},
          std::vector{text("apertureValue"), text("8"), text("shutterSpeed"), text("1/125")}}) {
        const Exposure exposure = DescriptorDecoder().decode<Exposure>(userRecord(fields));
        EXPECT_EQ(exposure.shutterSpeed, "1/125");
        EXPECT_EQ(exposure.apertureValue, "8");
    }
}

// fields is the raw label/value list, keys is the expected allKeys(), and valueOfA is what
// decodeIfPresent<QString>("a") should give.
struct LabelRow {
    const char* name;
    std::vector<AppleEventDescriptor> fields;
    QStringList keys;
    std::optional<QString> valueOfA;
};

// Names the case where the test log shows its parameter.
void PrintTo(const LabelRow& row, std::ostream* out) {
    *out << row.name;
}

class LabelRules : public ::testing::TestWithParam<LabelRow> {};

TEST_P(LabelRules, KeyTable) {
    const LabelRow& row = GetParam();
    // The DecodingError is built directly from a wrapper rather than through DescriptorDecoder, so
    // the test can reach its keyed container.
    DescriptorDecoding decoding(DescriptorWrapper::make(userRecord(row.fields)));
    const KeyedDecoding record = decoding.container();
    EXPECT_EQ(record.allKeys(), row.keys);
    EXPECT_EQ(record.decodeIfPresent<QString>("a"), row.valueOfA);
}

// allKeys comes back sorted (b, c, a gives a, b, c). A repeated label keeps its later value. A
// trailing label with no value drops any earlier entry for that label and adds no key of its own.
// The lambda turns each row's name into the case name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelRules,
    ::testing::Values(LabelRow{"sorted",
                               {text("b"), text("1"), text("c"), text("2"), text("a"), text("3")},
                               {"a", "b", "c"},
                               "3"},
                      LabelRow{"laterWins", {text("a"), text("1"), text("a"), text("2")}, {"a"}, "2"},
                      LabelRow{"oddLastLabelRemoves",
                               {text("a"), text("1"), text("b"), text("2"), text("a")},
                               {"b"},
                               std::nullopt},
                      LabelRow{"oddLastLabelAlone", {text("b"), text("2"), text("c")}, {"b"}, std::nullopt},
                      LabelRow{"empty", {}, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The record holds x and a. With the key set {a, b}, x is dropped because it is not in the set,
// and b is dropped because the record lacks it.
TEST(DescriptorDecoder, AllKeysKeepsOnlyTheKeySet) {
    DescriptorDecoding decoding(
        DescriptorWrapper::make(userRecord({text("x"), text("1"), text("a"), text("2")})));
    EXPECT_EQ(decoding.container(QStringList{"a", "b"}).allKeys(), QStringList{"a"});
}

// A record with only a pnam parameter, and a bare string, both fail as dataCorrupted, because
// neither has a user field list to read.
TEST(DescriptorDecoder, RecordWithoutUserFieldsIsCorrupted) {
    AppleEventDescriptor record = AppleEventDescriptor::recordDescriptor();
    record.setParamDescriptor(text("x"), Platform::fourCharCode("pnam"));
    for (const auto& descriptor : {record, text("x")}) {
        const DecodingError error = decodingError([&] { DescriptorDecoder().decode<Exposure>(descriptor); });
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    }
}

// Only shutterSpeed is present, so reading apertureValue fails. The key is at top level, so the
// coding path is empty.
TEST(DescriptorDecoder, MissingKeyText) {
    const DecodingError error = decodingError([] {
        DescriptorDecoder().decode<Exposure>(userRecord({text("shutterSpeed"), text("1/125")}));
    });
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(error.key()->stringValue, "apertureValue");
    EXPECT_EQ(error.description(), "AppleEvent does not have a value for key apertureValue");
    EXPECT_TRUE(error.codingPath().empty());
}

// missingValue() and an empty descriptor both decode to nullopt, as does a record with no fields.
// Real 4.7 read as qint64 gives 4.
TEST(DescriptorDecoder, OptionalVersusMissing) {
    const auto missing = userRecord({text("name"), missingValue(), text("count"), AppleEventDescriptor()});
    const Optionals none = DescriptorDecoder().decode<Optionals>(missing);
    EXPECT_EQ(none.name, std::nullopt);
    EXPECT_EQ(none.count, std::nullopt);
    const Optionals absent = DescriptorDecoder().decode<Optionals>(userRecord({}));
    EXPECT_EQ(absent.name, std::nullopt);
    const Optionals present = DescriptorDecoder().decode<Optionals>(
        userRecord({text("name"), text("A"), text("count"), AppleEventDescriptor::real(4.7)}));
    EXPECT_EQ(present.name, "A");
    EXPECT_EQ(present.count, 4);

    DescriptorDecoding decoding(DescriptorWrapper::make(missing));
    const KeyedDecoding record = decoding.container();
    // decodeNil reports missingValue as nil, yet decode<QString> on the same field throws
    // valueNotFound and names the Swift-style type String.
    EXPECT_TRUE(record.decodeNil("name"));
    const DecodingError error = decodingError([&] { record.decode<QString>("name"); });
    EXPECT_EQ(error.kind(), DecodingError::Kind::valueNotFound);
    EXPECT_EQ(error.typeName(), "String");
    EXPECT_EQ(error.description(), "Expected String but encountered descriptor with type missingValue.");
}

// read performs one failing decode against the shared record. text is the description it must
// produce.
struct PlainErrorRow {
    const char* name;
    std::function<void(const KeyedDecoding&)> read;
    const char* text;
};

// Names the case where the test log shows its parameter.
void PrintTo(const PlainErrorRow& row, std::ostream* out) {
    *out << row.name;
}

class PlainErrors : public ::testing::TestWithParam<PlainErrorRow> {};

TEST_P(PlainErrors, ValueNotFoundTexts) {
    // t holds text, n holds int32 1, and u holds a descriptor typed utf8 that the decoder does not
    // read as String.
    DescriptorDecoding decoding(DescriptorWrapper::make(
        userRecord({text("t"), text("x"), text("n"), AppleEventDescriptor::int32(1), text("u"),
                    AppleEventDescriptor(Platform::fourCharCode("utf8"), "x")})));
    const KeyedDecoding record = decoding.container();
    const DecodingError error = decodingError([&] { GetParam().read(record); });
    EXPECT_EQ(error.kind(), DecodingError::Kind::valueNotFound);
    EXPECT_EQ(error.description(), GetParam().text);
}

// Bool accepts neither text nor an int32. The utf8-typed value's type is reported as unknown
// rather than by its code.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainErrors,
    ::testing::Values(PlainErrorRow{"boolFromText", [](const KeyedDecoding& r) { r.decode<bool>("t"); },
                                    "Expected Bool but encountered descriptor with type string."},
                      PlainErrorRow{"boolFromInteger", [](const KeyedDecoding& r) { r.decode<bool>("n"); },
                                    "Expected Bool but encountered descriptor with type int32."},
                      PlainErrorRow{"doubleFromText", [](const KeyedDecoding& r) { r.decode<double>("t"); },
                                    "Expected Double but encountered descriptor with type string."},
                      PlainErrorRow{"intFromText", [](const KeyedDecoding& r) { r.decode<qint64>("t"); },
                                    "Expected Int but encountered descriptor with type string."},
                      PlainErrorRow{"stringFromUtf8", [](const KeyedDecoding& r) { r.decode<QString>("u"); },
                                    "Expected String but encountered descriptor with type unknown."}),
    [](const auto& info) { return std::string(info.param.name); });

// -7.9 becomes -7, not -8, so the conversion truncates toward zero.
TEST(DescriptorDecoder, RealFieldReadAsIntegerTruncates) {
    DescriptorDecoding decoding(
        DescriptorWrapper::make(userRecord({text("x"), AppleEventDescriptor::real(-7.9)})));
    EXPECT_EQ(decoding.container().decode<qint64>("x"), -7);
}

// An empty list gives an empty QStringList. A list with one int32 makes the whole QStringList
// decode throw.
TEST(DescriptorDecoder, Lists) {
    const auto three = stringListDescriptor({"a", "b", "c"});
    EXPECT_EQ(DescriptorDecoder().decode<QStringList>(three), QStringList({"a", "b", "c"}));
    EXPECT_EQ(DescriptorDecoder().decode<QStringList>(AppleEventDescriptor::listDescriptor()), QStringList());

    const auto mixed = listDescriptor({text("a"), AppleEventDescriptor::int32(2), text("c")});
    EXPECT_THROW(DescriptorDecoder().decode<QStringList>(mixed), DecodingError);
    DescriptorDecoding decoding(DescriptorWrapper::make(mixed));
    // Read item by item, the cursor reads "a" and then fails at the int32. The failed read still
    // moves currentIndex from 1 to 2.
    UnkeyedDecoding list = decoding.unkeyedContainer();
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.decode<QString>(), "a");
    const DecodingError error = decodingError([&] { list.decode<QString>(); });
    EXPECT_EQ(error.description(), "Expected String but encountered descriptor with type int32.");
    EXPECT_EQ(list.currentIndex(), 2);
}

// On an empty list, decode throws keyNotFound with the index as both int and string key.
// currentIndex stays 0, and decodeNil also throws, while decodeIfPresent returns nullopt.
TEST(DescriptorDecoder, ReadingPastTheEnd) {
    DescriptorDecoding decoding(DescriptorWrapper::make(AppleEventDescriptor::listDescriptor()));
    UnkeyedDecoding list = decoding.unkeyedContainer();
    EXPECT_TRUE(list.isAtEnd());
    const DecodingError error = decodingError([&] { list.decode<QString>(); });
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(error.key()->intValue, 0);
    EXPECT_EQ(error.key()->stringValue, "0");
    EXPECT_EQ(error.description(), "No descriptor found at index 0");
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_THROW(list.decodeNil(), DecodingError);
    EXPECT_EQ(list.decodeIfPresent<QString>(), std::nullopt);
}

// decodeNil on "a" returns false and leaves the cursor at 0. decodeIfPresent then reads "a", turns
// missingValue into nullopt, and moves the cursor past both.
TEST(DescriptorDecoder, EmptyTestOfListElements) {
    DescriptorDecoding decoding(
        DescriptorWrapper::make(listDescriptor({text("a"), missingValue(), text("c")})));
    UnkeyedDecoding list = decoding.unkeyedContainer();
    EXPECT_FALSE(list.decodeNil());
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(list.decodeIfPresent<QString>(), "a");
    EXPECT_EQ(list.decodeIfPresent<QString>(), std::nullopt);
    EXPECT_EQ(list.currentIndex(), 2);
    EXPECT_EQ(list.decode<QString>(), "c");
    EXPECT_TRUE(list.isAtEnd());
}

// The field labels are in the opposite order to how Nested::decode reads them. Top-level decode
// also handles a plain string, an optional from missingValue, and a boolean constant.
TEST(DescriptorDecoder, NestedValuesAndSingleValues) {
    const auto nested =
        userRecord({text("numbers"), toDescriptor(QList<qint64>{1, 2}), text("exposure"),
                    userRecord({text("shutterSpeed"), text("1/8"), text("apertureValue"), text("4")})});
    const Nested value = DescriptorDecoder().decode<Nested>(nested);
    EXPECT_EQ(value.exposure.shutterSpeed, "1/8");
    EXPECT_EQ(value.numbers, (QList<qint64>{1, 2}));
    EXPECT_EQ(DescriptorDecoder().decode<QString>(text("x")), "x");
    EXPECT_EQ(DescriptorDecoder().decode<std::optional<QString>>(missingValue()), std::nullopt);
    EXPECT_EQ(DescriptorDecoder().decode<bool>(AppleEventDescriptor::booleanConstant(true)), true);
}

} // namespace
