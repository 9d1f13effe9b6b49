/*
 * Checks Apple event descriptors as values. Four-character codes pack as big-endian integers and
 * print back as text. Scalars read back through their own accessors and convert only where
 * allowed. Lists count from one, records keep one value per keyword, equality compares type and
 * content, and a new event has default attribute values.
 */
#include "platform/apple_events/AppleEvent.h"

#include <QTimeZone>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using Platform::AppleEventDescriptor;
using Platform::fourCharCode;

TEST(FourCharCode, BigEndianValueAndText) {
    // The first character of the code ends up in the most significant byte.
    EXPECT_EQ(fourCharCode("psbr"), 0x70736272u);
    EXPECT_EQ(fourCharCode("ldt "), 0x6C647420u);
    EXPECT_EQ(Platform::fourCharCodeString(fourCharCode("utxt")), "utxt");
}

TEST(AppleEventDescriptor, ScalarsReadBack) {
    EXPECT_EQ(AppleEventDescriptor::string("Shot é").stringValue(), "Shot é");
    EXPECT_EQ(AppleEventDescriptor::int32(-7).int32Value(), -7);
    EXPECT_EQ(AppleEventDescriptor::int32(7).doubleValue(), 7.0);
    EXPECT_EQ(AppleEventDescriptor::real(2.5).doubleValue(), 2.5);
    EXPECT_EQ(AppleEventDescriptor::real(2.5).int32Value(), std::nullopt);
    EXPECT_EQ(AppleEventDescriptor::boolean(true).booleanValue(), true);
    EXPECT_EQ(AppleEventDescriptor::booleanConstant(false).booleanValue(), false);
    // Reading a string as a boolean gives nullopt rather than a converted value.
    EXPECT_EQ(AppleEventDescriptor::string("x").booleanValue(), std::nullopt);
    const QDateTime date(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc());
    EXPECT_EQ(AppleEventDescriptor::date(date).dateValue(), date);
    // The path has a space and a non-ASCII character, which must survive the round trip.
    const QUrl folder = QUrl::fromLocalFile("/tmp/Shot 1/é");
    EXPECT_EQ(AppleEventDescriptor::fileURL(folder).fileURLValue(), folder);
    EXPECT_EQ(AppleEventDescriptor::typeCode(fourCharCode("msng")).typeCodeValue(), fourCharCode("msng"));
    // A default-constructed descriptor has the null type.
    EXPECT_EQ(AppleEventDescriptor().descriptorType(), fourCharCode("null"));
}

TEST(AppleEventDescriptor, ProcessSerialNumberHasEightBytes) {
    // The two numbers are stored as two 32-bit words in host byte order, eight bytes in all.
    const auto target = AppleEventDescriptor::processSerialNumber(0, 2);
    EXPECT_EQ(target.descriptorType(), fourCharCode("psn "));
    ASSERT_EQ(target.data().size(), 8);
    // The bytes are copied into words with memcpy instead of a cast, so alignment of the data does
    // not matter.
    std::uint32_t words[2];
    std::memcpy(words, target.data().constData(), 8);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 2u);
}

TEST(AppleEventDescriptor, ListsCountFromOne) {
    auto list = AppleEventDescriptor::listDescriptor();
    // Trace: "b" at 1 gives [b]; "a" at 1 gives [a, b]; "c" at index 0 is appended, giving [a, b,
    // c].
    list.insertDescriptor(AppleEventDescriptor::string("b"), 1);
    list.insertDescriptor(AppleEventDescriptor::string("a"), 1);
    list.insertDescriptor(AppleEventDescriptor::string("c"), 0);
    ASSERT_EQ(list.numberOfItems(), 3);
    EXPECT_EQ(list.descriptorAtIndex(1)->stringValue(), "a");
    EXPECT_EQ(list.descriptorAtIndex(3)->stringValue(), "c");
    // Index 0 and any index past the count give nullopt.
    EXPECT_EQ(list.descriptorAtIndex(0), std::nullopt);
    EXPECT_EQ(list.descriptorAtIndex(4), std::nullopt);
    EXPECT_EQ(list.description(), "[ 'utxt'(\"a\"), 'utxt'(\"b\"), 'utxt'(\"c\") ]");
}

TEST(AppleEventDescriptor, RecordFieldsByKeyword) {
    auto record = AppleEventDescriptor::recordDescriptor();
    record.setParamDescriptor(AppleEventDescriptor::int32(1), fourCharCode("usrf"));
    // Setting the same keyword again replaces its value instead of adding a second field.
    record.setParamDescriptor(AppleEventDescriptor::int32(2), fourCharCode("usrf"));
    EXPECT_EQ(record.keywords().size(), 1u);
    EXPECT_EQ(record.paramDescriptorForKeyword(fourCharCode("usrf"))->int32Value(), 2);
    EXPECT_EQ(record.paramDescriptorForKeyword(fourCharCode("xxxx")), std::nullopt);
    EXPECT_EQ(record.description(), "{ 'usrf':'long'(2) }");
}

TEST(AppleEventDescriptor, EqualityByTypeAndContent) {
    EXPECT_EQ(AppleEventDescriptor::string("a"), AppleEventDescriptor::string("a"));
    EXPECT_NE(AppleEventDescriptor::string("a"), AppleEventDescriptor::string("b"));
    // An empty string still differs from the null descriptor, because the types differ.
    EXPECT_NE(AppleEventDescriptor::string(""), AppleEventDescriptor::nullDescriptor());
    EXPECT_EQ(AppleEventDescriptor::typeCode(fourCharCode("msng")),
              AppleEventDescriptor::typeCode(fourCharCode("msng")));
}

TEST(AppleEvent, ParametersAndAttributes) {
    Platform::AppleEvent event(fourCharCode("ascr"), fourCharCode("psbr"),
                               AppleEventDescriptor::processSerialNumber(0, 2));
    event.setParamDescriptor(AppleEventDescriptor::string("run"), fourCharCode("snam"));
    // A new event starts with return ID -1 and transaction ID 0.
    EXPECT_EQ(event.returnID(), -1);
    EXPECT_EQ(event.transactionID(), 0);
    EXPECT_EQ(event.paramDescriptorForKeyword(fourCharCode("snam"))->stringValue(), "run");
}

} // namespace
