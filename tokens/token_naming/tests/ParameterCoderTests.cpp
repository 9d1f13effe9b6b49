/*
 * Checks how token fields are written to and read from a flat list of text parameters. A token is
 * written through ShadowEncoder, whose collector gathers one string per field, and read back by
 * handing a list to ShadowTokenDecoder and calling the type's decode. A keyed view reads fields in
 * order, one position per key. The tests fix which texts convert to each numeric, boolean,
 * optional and enumeration type. They also fix the kind, message and coding path of each
 * ParameterReadingError, and show that identity fields, absent optionals and nil add no parameter.
 */
#include "TestTokens.h"
#include "tokens/token_naming/ParameterReadingError.h"
#include "tokens/token_naming/ShadowEncoder.h"
#include "tokens/token_naming/ShadowTokenDecoder.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming/TokenParamCollector.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace Quillmark;
using namespace QuillmarkTest;
using Kind = ParameterReadingError::Kind;

// Placed between parameters in a collector's description, as the last test expects.
const QChar RS(0x1E);

// A token with a text and a native integer.
class TextAndNumber final : public TokenOf<TextAndNumber> {
public:
    static constexpr const char* tokenPrefix = "TextAndNumber";
    static constexpr const char* typeName = "TextAndNumber";
    // identityField comes first but takes no position, so text reads the first parameter and
    // number the second: {"abc", "-3"} gives text abc and number -3.
    static auto parameterFields() {
        return std::tuple{identityField(), field(u"text", &TextAndNumber::text),
                          field(u"number", &TextAndNumber::number)};
    }
    QString tokenValue(const TokenContext&) const override { return text + QString::number(number); }

    QString text;
    qint64 number = 0;
};

// A token whose only field is its identity.
class IdentityOnly final : public TokenOf<IdentityOnly> {
public:
    static constexpr const char* tokenPrefix = "IdentityOnly";
    static constexpr const char* typeName = "IdentityOnly";
    // Only the identity field, so writing yields an empty list and reading consumes no parameter.
    static auto parameterFields() { return std::tuple{identityField()}; }
    QString tokenValue(const TokenContext&) const override { return {}; }
};

// A nested enumeration followed by a text.
class EnumAndText final : public TokenOf<EnumAndText> {
public:
    static constexpr const char* tokenPrefix = "EnumAndText";
    static constexpr const char* typeName = "EnumAndText";
    static auto parameterFields() {
        // The enumeration takes the first position and the text the second; the identity again
        // takes none.
        return std::tuple{identityField(), field(u"property", &EnumAndText::property),
                          field(u"text", &EnumAndText::text)};
    }
    QString tokenValue(const TokenContext&) const override { return text; }

    ShotProperty property = ShotProperty::name;
    QString text;
};

// Runs the token's own write against a fresh encoder and returns the strings its collector
// gathered, in field order.
QStringList written(const Token& token) {
    ShadowEncoder encoder;
    token.write(encoder);
    return encoder.collector()->params;
}

template <typename T>
T readToken(const QStringList& params) {
    // T::decode pulls fields in the order the type lists them and throws ParameterReadingError
    // when a parameter is missing or will not convert.
    ShadowTokenDecoder decoder(params);
    return T::decode(decoder);
}

// Reads one field of type T from the given parameter; returns the error or the value's text.
template <typename T>
std::function<void()> readField(QString parameter) {
    // The parameter is captured by value so the function can run later, inside failure. It decodes
    // T under the key field from a one-element list and discards the result, so only a thrown
    // error can be observed.
    return [parameter] {
        ShadowTokenDecoder decoder({parameter});
        auto view = decoder.container();
        (void)view.template decode<T>(u"field");
    };
}

// Returns the error that reading throws; any other exception type passes through to gtest.
ParameterReadingError failure(const std::function<void()>& reading) {
    try {
        reading();
    } catch (const ParameterReadingError& error) {
        return error;
    }
    // ADD_FAILURE marks the test failed without stopping it, and an empty dataCorrupted error is
    // returned so the caller's checks can still run.
    ADD_FAILURE() << "reading did not fail";
    return ParameterReadingError(Kind::dataCorrupted, {}, {});
}

TEST(ParameterCoder, IdentityOnlyWritesNothingAndReadsFromAnyList) {
    IdentityOnly token;
    token.setId(42);
    EXPECT_TRUE(written(token).isEmpty());
    // The lists are empty, hold one empty string, or hold two unrelated texts; none is consumed,
    // so each read succeeds with a positive id.
    for (const QStringList& params : {QStringList{}, QStringList{QString()}, QStringList{"a", "b"}}) {
        const IdentityOnly read = readToken<IdentityOnly>(params);
        EXPECT_GT(read.id(), 0);
    }
}

TEST(ParameterCoder, TextAndIntegerRoundTrip) {
    TextAndNumber token;
    token.text = "abc";
    token.number = -3;
    // The integer is written in plain decimal, sign included.
    EXPECT_EQ(written(token), (QStringList{"abc", "-3"}));
    const TextAndNumber back = readToken<TextAndNumber>({"abc", "-3"});
    EXPECT_EQ(back.text, "abc");
    EXPECT_EQ(back.number, -3);
}

TEST(ParameterCoder, PlusSignReadsAndIsNotWrittenBack) {
    // A leading plus and leading zeros are accepted on reading, yet the number is written back in
    // its shortest form.
    const TextAndNumber token = readToken<TextAndNumber>({"x", "+7"});
    EXPECT_EQ(token.number, 7);
    EXPECT_EQ(written(token), (QStringList{"x", "7"}));
    EXPECT_EQ(readToken<TextAndNumber>({"x", "007"}).number, 7);
}

TEST(ParameterCoder, ConversionsThatRead) {
    // Each decode takes the next position whatever its key, so the single-letter keys only label
    // the twelve reads.
    ShadowTokenDecoder decoder({"true", "false", "-128", "65535", "-0", "1e3", "0x10", "inf", "0.5",
                                "9223372036854775807", "-9223372036854775808", "18446744073709551615"});
    auto view = decoder.container();
    EXPECT_TRUE(view.decode<bool>(u"a"));
    EXPECT_FALSE(view.decode<bool>(u"b"));
    EXPECT_EQ(view.decode<std::int8_t>(u"c"), -128);
    EXPECT_EQ(view.decode<std::uint16_t>(u"d"), 65535);
    // -0 is accepted for an unsigned type and yields zero.
    EXPECT_EQ(view.decode<std::uint32_t>(u"e"), 0u);
    EXPECT_EQ(view.decode<double>(u"f"), 1000.0);
    // Doubles accept exponent, hexadecimal and infinity forms: 1e3 reads as 1000 and 0x10 as 16.
    EXPECT_EQ(view.decode<double>(u"g"), 16.0);
    EXPECT_TRUE(std::isinf(view.decode<double>(u"h")));
    EXPECT_EQ(view.decode<float>(u"i"), 0.5f);
    // The extreme 64-bit values are read exactly at both ends, signed and unsigned.
    EXPECT_EQ(view.decode<qint64>(u"j"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(view.decode<std::int64_t>(u"k"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(view.decode<quint64>(u"l"), std::numeric_limits<quint64>::max());
    // Every decode adds its key to the coding path, so twelve reads leave twelve entries.
    EXPECT_EQ(view.codingPath().size(), 12);
}

TEST(ParameterCoder, TypeMismatchMessagesQuoteTheTextAndNameTheType) {
    struct Case {
        std::function<void()> reading;
        QString message;
    };
    // Conversions are strict. Booleans are case-sensitive and reject 1. For numbers, blanks before
    // or after the text, an empty text, a lone sign, values outside the type's range and other
    // text are rejected. Each message names the type as the case lists it, so qint64 reports Int
    // while std::int64_t reports Int64.
    const Case cases[] = {
        {readField<bool>("True"), "'True' is not convertible to Bool"},
        {readField<bool>("1"), "'1' is not convertible to Bool"},
        {readField<bool>(" true"), "' true' is not convertible to Bool"},
        {readField<qint64>(""), "'' is not convertible to Int"},
        {readField<qint64>(" 4"), "' 4' is not convertible to Int"},
        {readField<qint64>("4 "), "'4 ' is not convertible to Int"},
        {readField<qint64>("four"), "'four' is not convertible to Int"},
        {readField<qint64>("+"), "'+' is not convertible to Int"},
        {readField<qint64>("9223372036854775808"), "'9223372036854775808' is not convertible to Int"},
        {readField<qint64>("\u0664"), "'\u0664' is not convertible to Int"},
        {readField<std::int8_t>("300"), "'300' is not convertible to Int8"},
        {readField<std::int16_t>("40000"), "'40000' is not convertible to Int16"},
        {readField<std::int32_t>("x"), "'x' is not convertible to Int32"},
        {readField<std::int64_t>("x"), "'x' is not convertible to Int64"},
        {readField<quint64>("-1"), "'-1' is not convertible to UInt"},
        {readField<std::uint8_t>("256"), "'256' is not convertible to UInt8"},
        {readField<std::uint16_t>("x"), "'x' is not convertible to UInt16"},
        {readField<std::uint32_t>("x"), "'x' is not convertible to UInt32"},
        {readField<std::uint64_t>("x"), "'x' is not convertible to UInt64"},
        {readField<double>(""), "'' is not convertible to Double"},
        {readField<double>(" 1"), "' 1' is not convertible to Double"},
        {readField<double>("1x"), "'1x' is not convertible to Double"},
        {readField<float>("abc"), "'abc' is not convertible to Float"},
    };
    for (const Case& c : cases) {
        const ParameterReadingError error = failure(c.reading);
        EXPECT_EQ(error.kind(), Kind::typeMismatch) << c.message.toStdString();
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.description(), c.message);
        // A type mismatch carries the failing key itself as the only coding path entry.
        EXPECT_EQ(error.codingPath(), QStringList{"field"}) << c.message.toStdString();
    }
}

TEST(ParameterCoder, TooFewParametersFailAtTheFirstFieldWithout) {
    // With one parameter, text reads abc and number finds no position. The message names the
    // missing key, while the path holds only the key read before it.
    const ParameterReadingError error = failure([] { (void)readToken<TextAndNumber>({"abc"}); });
    EXPECT_EQ(error.kind(), Kind::keyNotFound);
    EXPECT_EQ(error.message(), "Key 'number' is out of range for the parameters given.");
    EXPECT_EQ(error.codingPath(), QStringList{"text"});

    // Parameters beyond the last field are ignored.
    const TextAndNumber extra = readToken<TextAndNumber>({"abc", "1", "ignored"});
    EXPECT_EQ(extra.text, "abc");
    EXPECT_EQ(extra.number, 1);
}

TEST(ParameterCoder, AbsentOptionalIsLeftOutWhenWriting) {
    // An empty optional adds no parameter, so the list is one entry shorter than with a group
    // name.
    EXPECT_EQ(written(RegexCountToken(4)), QStringList{"4"});
    EXPECT_EQ(written(RegexCountToken(4, QString("g"))), (QStringList{"4", "g"}));
}

TEST(ParameterCoder, OptionalIsReadLikeItsKind) {
    ShadowTokenDecoder decoder({"5"});
    auto view = decoder.container();
    EXPECT_EQ(view.decode<std::optional<qint64>>(u"a"), 5);
    // Reading past the end throws keyNotFound even for an optional, which is why RegexCountToken
    // catches the error to leave its group name absent.
    const ParameterReadingError error = failure([&] { (void)view.decode<std::optional<QString>>(u"b"); });
    EXPECT_EQ(error.kind(), Kind::keyNotFound);
    EXPECT_EQ(error.message(), "Key 'b' is out of range for the parameters given.");
    // contains and decodeNil do not reveal the missing position: the key counts as present and not
    // nil.
    EXPECT_TRUE(view.contains(u"b"));
    EXPECT_FALSE(view.decodeNil(u"b"));
}

TEST(ParameterCoder, IdentitiesAreFreshAndPositive) {
    const IdentityOnly a = readToken<IdentityOnly>({});
    const IdentityOnly b = readToken<IdentityOnly>({});
    EXPECT_GT(a.id(), 0);
    EXPECT_GT(b.id(), 0);
    // Each read draws a new identity, so two decodes of the same empty list differ.
    EXPECT_NE(a.id(), b.id());
}

TEST(ParameterCoder, NestedEnumerationReadsItsOwnPosition) {
    // The enumeration is read from its raw text as listed in TextEnumTraits, and it is written
    // back the same way.
    const EnumAndText token = readToken<EnumAndText>({"shotSetList", "x"});
    EXPECT_EQ(token.property, ShotProperty::setList);
    EXPECT_EQ(token.text, "x");
    EXPECT_EQ(written(token), (QStringList{"shotSetList", "x"}));
}

TEST(ParameterCoder, NestedEnumerationFailures) {
    const ParameterReadingError missing = failure([] { (void)readToken<EnumAndText>({}); });
    // A missing enumeration parameter is valueNotFound with a bare message, unlike keyNotFound for
    // plain fields.
    EXPECT_EQ(missing.kind(), Kind::valueNotFound);
    EXPECT_EQ(missing.message(), "Out of range");

    const ParameterReadingError unknown = failure([] { (void)readToken<EnumAndText>({"shotname", "x"}); });
    EXPECT_EQ(unknown.kind(), Kind::dataCorrupted);
    // Raw texts match case-sensitively, and the message names the enumeration by its traits'
    // typeName.
    EXPECT_EQ(unknown.message(), "Cannot initialize Property from invalid String value shotname");

    // The text after the enumeration fails with the enumeration's name already in the path.
    const ParameterReadingError text = failure([] { (void)readToken<EnumAndText>({"shotName"}); });
    EXPECT_EQ(text.kind(), Kind::keyNotFound);
    EXPECT_EQ(text.codingPath(), QStringList{"property"});
}

TEST(ParameterCoder, FieldKindsWrite) {
    ShadowEncoder encoder;
    encoder.encode(u"a", true);
    encoder.encode(u"b", std::int8_t(-5));
    encoder.encode(u"c", quint64(18446744073709551615ULL));
    encoder.encode(u"d", 0.5);
    encoder.encode(u"e", 0.1f);
    encoder.encode(u"id", qint64(99));
    encoder.encode(u"f", std::optional<qint64>());
    encoder.encode(u"g", ShotProperty::nickname);
    encoder.encodeNil();
    // Of nine calls only six add parameters, because the id key, the empty optional and encodeNil
    // write nothing. The float 0.1 is written in its short form and the enumeration as its raw
    // text.
    EXPECT_EQ(encoder.collector()->params,
              (QStringList{"true", "-5", "18446744073709551615", "0.5", "0.1", "shotNickname"}));
}

TEST(ParameterCoder, CollectorDescription) {
    TokenParamCollector collector;
    collector.prefix = "Shot";
    // With no parameters the space after the prefix remains, unlike writeToken, which drops it;
    // two parameters are joined by RS.
    EXPECT_EQ(collector.description(), "{Shot }");
    collector.params = {"a", "b"};
    EXPECT_EQ(collector.description(), QString("{Shot a") + RS + "b}");
}

} // namespace
