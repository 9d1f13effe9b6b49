/*
 * Tests the encoder that builds AppleEvent descriptors from values with an encode member. An
 * encode member writes through a keyed container, an unkeyed container or a single-value container
 * taken from DescriptorEncoding. DescriptorEncoder().encode runs it and returns the finished
 * descriptor. A keyed container appends each label and then its value to the user field list, in
 * call order. The tests cover field order, the two nil strategies, the int32 range limit, nested
 * records, coding paths, and what happens when a container is asked for twice. Some results go
 * back through DescriptorDecoder.
 */
#include "capture_one/corvane/DescriptorDecoder.h"
#include "capture_one/corvane/DescriptorEncoder.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvane;

AppleEventDescriptor text(const QString& value) {
    return AppleEventDescriptor::string(value);
}

// Returns the record's user field list, or a default descriptor when the record has none.
AppleEventDescriptor userFields(const AppleEventDescriptor& record) {
    return record.paramDescriptorForKeyword(Platform::DescriptorCodes::userRecordFields)
        .value_or(AppleEventDescriptor());
}

// encode and decode use the same labels, so an encoded value decodes back to the same fields.
struct Exposure {
    QString shutterSpeed;
    QString aperture;

    void encode(DescriptorEncoding& encoding) const {
        DescriptorKeyedEncoding record = encoding.container();
        record.encode(shutterSpeed, "shutterSpeed");
        record.encode(aperture, "aperture");
    }
    static Exposure decode(DescriptorDecoding& decoding) {
        const KeyedDecoding record = decoding.container();
        return Exposure{record.decode<QString>("shutterSpeed"), record.decode<QString>("aperture")};
    }
};

// encodeIfPresent writes neither label nor value for an empty name, while count is always written.
struct Optionals {
    std::optional<QString> name;
    qint64 count = 0;

    void encode(DescriptorEncoding& encoding) const {
        DescriptorKeyedEncoding record = encoding.container();
        record.encodeIfPresent(name, "name");
        record.encode(count, "count");
    }
};

struct Shot {
    QString name;
    Exposure exposure;

    void encode(DescriptorEncoding& encoding) const {
        DescriptorKeyedEncoding record = encoding.container();
        record.encode(name, "name");
        record.encode(exposure, "exposure");
    }
};

// Writes nothing at all, so the encoder returns a null descriptor.
struct Nothing {
    void encode(DescriptorEncoding&) const {}
};

// Produces a two-item list. Item 2 is the nil, whose form depends on the encoder's nilEncoding.
struct NilElement {
    void encode(DescriptorEncoding& encoding) const {
        DescriptorUnkeyedEncoding list = encoding.unkeyedContainer();
        list.encode(QString("a"));
        list.encodeNil();
    }
};

// paths is one static shared by every test, so a test that reads it clears it first. Each encode
// adds the coding path at that moment.
struct PathRecorder {
    static inline std::vector<CodingPath> paths;
    void encode(DescriptorEncoding& encoding) const {
        paths.push_back(encoding.codingPath());
        encoding.singleValueContainer().encode(true);
    }
};

// Two fields give four items, label then value, in the order encode wrote them.
TEST(DescriptorEncoder, RecordFieldsInWrittenOrder) {
    const AppleEventDescriptor record = DescriptorEncoder().encode(Exposure{"1/125", "8"});
    EXPECT_TRUE(record.isRecord());
    const auto fields = userFields(record);
    ASSERT_EQ(fields.numberOfItems(), 4);
    EXPECT_EQ(fields, listDescriptor({text("shutterSpeed"), text("1/125"), text("aperture"), text("8")}));
    EXPECT_EQ(DescriptorDecoder().decode<Exposure>(record).aperture, "8");
}

// The default null strategy writes a null descriptor. missingValue also governs a top-level empty
// optional and empty optionals inside a list.
TEST(DescriptorEncoder, NilStrategies) {
    DescriptorEncoder encoder;
    EXPECT_EQ(encoder.nilEncoding, NilEncodingStrategy::null);
    EXPECT_EQ(encoder.encode(NilElement()).descriptorAtIndex(2), AppleEventDescriptor::nullDescriptor());
    encoder.nilEncoding = NilEncodingStrategy::missingValue;
    EXPECT_EQ(encoder.encode(NilElement()).descriptorAtIndex(2), missingValue());
    EXPECT_EQ(encoder.encode(std::optional<QString>()), missingValue());
    EXPECT_EQ(encoder.encode(QList<std::optional<qint64>>{std::nullopt, 3}),
              listDescriptor({missingValue(), AppleEventDescriptor::int32(3)}));
}

// qint64 values are stored with the descriptor type long. encodeContents appends each element of
// the list to the container, so count is 3.
TEST(DescriptorEncoder, ListOfIntegers) {
    const AppleEventDescriptor list = DescriptorEncoder().encode(QList<qint64>{1, 2, 3});
    ASSERT_EQ(list.numberOfItems(), 3);
    for (qsizetype i = 1; i <= 3; ++i) {
        EXPECT_EQ(list.descriptorAtIndex(i)->descriptorType(), Platform::fourCharCode("long"));
    }
    auto wrapper = DescriptorWrapper::make();
    DescriptorEncoding encoding(wrapper, NilEncodingStrategy::null);
    DescriptorUnkeyedEncoding container = encoding.unkeyedContainer();
    container.encodeContents(QList<qint64>{1, 2, 3});
    EXPECT_EQ(container.count(), 3);
}

// With name empty only count's pair is written. With a name the list has four items.
TEST(DescriptorEncoder, EmptyOptionalFieldLeavesItsLabelOut) {
    const auto fields = userFields(DescriptorEncoder().encode(Optionals{std::nullopt, 2}));
    EXPECT_EQ(fields, listDescriptor({text("count"), AppleEventDescriptor::int32(2)}));
    EXPECT_EQ(userFields(DescriptorEncoder().encode(Optionals{QString("A"), 2})).numberOfItems(), 4);
}

TEST(DescriptorEncoder, NothingWrittenGivesNull) {
    EXPECT_EQ(DescriptorEncoder().encode(Nothing()), AppleEventDescriptor::nullDescriptor());
}

// The nested Exposure is written as a full record at item 4, after its label at item 3. Its own
// field list has "1/60" at item 2.
TEST(DescriptorEncoder, NestedRecordIsAValueItem) {
    const auto fields = userFields(DescriptorEncoder().encode(Shot{"Look 1", {"1/60", "2.8"}}));
    ASSERT_EQ(fields.numberOfItems(), 4);
    EXPECT_EQ(fields.descriptorAtIndex(3), text("exposure"));
    EXPECT_TRUE(fields.descriptorAtIndex(4)->isRecord());
    EXPECT_EQ(userFields(*fields.descriptorAtIndex(4)).descriptorAtIndex(2), text("1/60"));
}

// The second element's path holds one entry with intValue 2, so element positions in the path
// count from 1.
TEST(DescriptorEncoder, CodingPathsOfNestedValues) {
    PathRecorder::paths.clear();
    DescriptorEncoder().encode(QList<PathRecorder>{PathRecorder(), PathRecorder()});
    ASSERT_EQ(PathRecorder::paths.size(), 2u);
    ASSERT_EQ(PathRecorder::paths[1].size(), 1u);
    EXPECT_EQ(PathRecorder::paths[1][0].intValue, 2);
}

// 2^32 as a field and -2^31-1 at top level both throw. -2^31 still fits and encodes. It is written
// as -2147483647 - 1 because the literal 2147483648 does not fit in int.
TEST(DescriptorEncoder, WideIntegerIsRefused) {
    EXPECT_THROW(DescriptorEncoder().encode(Optionals{std::nullopt, qint64(1) << 32}),
                 DescriptorConversionError);
    EXPECT_THROW(DescriptorEncoder().encode(qint64(-2147483649LL)), DescriptorConversionError);
    EXPECT_EQ(DescriptorEncoder().encode(qint64(-2147483648LL)).int32Value(), -2147483647 - 1);
}

// The second call to container() starts the field list afresh, so field a is gone. After one pair,
// currentIndex is 3, the slot the next item would take.
TEST(DescriptorEncoder, AskingAgainDropsEarlierWriting) {
    auto wrapper = DescriptorWrapper::make();
    DescriptorEncoding encoding(wrapper, NilEncodingStrategy::null);
    encoding.container().encode(QString("x"), "a");
    DescriptorKeyedEncoding second = encoding.container();
    second.encode(true, "b");
    EXPECT_EQ(second.currentIndex(), 3);
    EXPECT_EQ(userFields(wrapper->descriptor),
              listDescriptor({text("b"), AppleEventDescriptor::boolean(true)}));
}

} // namespace
