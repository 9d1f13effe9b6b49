/*
 * Checks the value types the Capture One object works with: version parsing, ordering and text,
 * the table of supported Capture One versions, the error texts, the sorting and prefix rules for
 * favorite names, and the decoding of collection information and collection types from the lists
 * that script handlers return. Most groups are parameterised suites. Each row type has a PrintTo
 * overload so that gtest names failing cases by their input rather than by raw bytes.
 */
#include "capture_one/capture_one/CaptureOne.h"
#include "capture_one/capture_one/CaptureOneVersion.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace CaptureOne;
using Corvane::AppleEventDescriptor;

// One parsing case: the version text and the three parts it must yield.
struct ParseRow {
    QString text;
    SemanticVersion expected;
};

// Names the case where the test log shows its parameter.
void PrintTo(const ParseRow& row, std::ostream* out) {
    *out << '"' << row.text.toStdString() << '"';
}

// Parameterised over ParseRow, so each text in the table runs as its own case.
class SemanticVersionParsing : public ::testing::TestWithParam<ParseRow> {};

TEST_P(SemanticVersionParsing, Parts) {
    // The table describes the parse. The text is split on '.', and only pieces that read wholly as
    // a signed 64-bit integer are kept. The first three kept pieces fill major, minor and patch,
    // and missing parts are 0. So "16.x.3" drops "x" and gives 16.3.0, and " 16.6" drops " 16" and
    // gives 6.0.0.
    const SemanticVersion version(GetParam().text);
    EXPECT_EQ(version.major, GetParam().expected.major) << GetParam().text.toStdString();
    EXPECT_EQ(version.minor, GetParam().expected.minor) << GetParam().text.toStdString();
    EXPECT_EQ(version.patch, GetParam().expected.patch) << GetParam().text.toStdString();
}

// Edge rows, traced. In "1..2" the empty piece is dropped. In "12345678901234567890.4" and
// "9223372036854775808.1" the first piece overflows qint64 and is dropped, while the exact qint64
// limits are kept. In "+-1.2" the double sign fails. "+.3" leaves only "3". In the last row the
// leading digits are not ASCII, so they do not parse and only 6 remains.
INSTANTIATE_TEST_SUITE_P(Cases, SemanticVersionParsing,
                         ::testing::Values(ParseRow{"16.6", {16, 6, 0}}, ParseRow{"16.6.1.9", {16, 6, 1}},
                                           ParseRow{"16", {16, 0, 0}}, ParseRow{"", {0, 0, 0}},
                                           ParseRow{"x", {0, 0, 0}}, ParseRow{"16.x.3", {16, 3, 0}},
                                           ParseRow{"beta16.6", {6, 0, 0}}, ParseRow{" 16.6", {6, 0, 0}},
                                           ParseRow{"16.6 ", {16, 0, 0}}, ParseRow{"+16.-6", {16, -6, 0}},
                                           ParseRow{"1..2", {1, 2, 0}},
                                           ParseRow{"12345678901234567890.4", {4, 0, 0}},
                                           ParseRow{"9223372036854775807.-9223372036854775808",
                                                    {9223372036854775807LL, -9223372036854775807LL - 1, 0}},
                                           ParseRow{"9223372036854775808.1", {1, 0, 0}},
                                           ParseRow{"+-1.2", {2, 0, 0}}, ParseRow{"+.3", {3, 0, 0}},
                                           ParseRow{"١٦.6", {6, 0, 0}}));

// description() always prints three parts, with a missing patch shown as 0 and a negative part
// printed with its sign. A string literal also converts implicitly to a SemanticVersion.
TEST(SemanticVersion, DescriptionAndLiteral) {
    EXPECT_EQ(SemanticVersion("16.6").description(), "16.6.0");
    EXPECT_EQ(SemanticVersion(1, -2, 3).description(), "1.-2.3");
    const SemanticVersion literal = "23.1";
    EXPECT_EQ(literal, SemanticVersion(23, 1, 0));
}

// One ordering case, where lower must compare strictly below higher.
struct OrderRow {
    SemanticVersion lower;
    SemanticVersion higher;
};

// Names the case where the test log shows its parameter.
void PrintTo(const OrderRow& row, std::ostream* out) {
    *out << row.lower.description().toStdString() << " < " << row.higher.description().toStdString();
}

class SemanticVersionOrder : public ::testing::TestWithParam<OrderRow> {};

// Each row runs through every comparison operator, so all of them must agree with one strict
// order.
TEST_P(SemanticVersionOrder, LessThan) {
    const auto [a, b] = GetParam();
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(b >= a);
    EXPECT_FALSE(b < a);
    EXPECT_NE(a, b);
}

// The rows show parts compared from major down. The last row shows that a negative minor sorts
// below the 0 that a missing part becomes.
INSTANTIATE_TEST_SUITE_P(Cases, SemanticVersionOrder,
                         ::testing::Values(OrderRow{"16.5.9", "16.6.0"}, OrderRow{"16.6.0", "16.7.0"},
                                           OrderRow{"16.7.0", "17.0.0"}, OrderRow{"16.6.0", "23.1.0"},
                                           OrderRow{"16.-1", "16"}));

// A parsed version and a constructed one with the same parts are equal, not ordered.
TEST(SemanticVersion, EqualIsNeitherLessNorGreater) {
    const SemanticVersion a("16.6"), b(16, 6, 0);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
}

// One row per supported version. raw is the value sent to and read from scripts, and from v20
// onward it differs from the marketing number, for example raw "13" for number "20".
struct VersionRow {
    CaptureOneVersion version;
    const char* raw;
    const char* number;
    const char* identifier;
    const char* script;
};

// Names the case where the test log shows its parameter.
void PrintTo(const VersionRow& row, std::ostream* out) {
    *out << row.raw;
}

class CaptureOneVersions : public ::testing::TestWithParam<VersionRow> {};

// Reading back from raw must give the same case, and the case's descriptor is the raw text as a
// string, not the number.
TEST_P(CaptureOneVersions, Table) {
    const VersionRow& row = GetParam();
    EXPECT_EQ(rawValue(row.version), row.raw);
    EXPECT_EQ(versionNumber(row.version), row.number);
    EXPECT_EQ(bundleIdentifier(row.version), row.identifier);
    EXPECT_EQ(description(row.version), QString("Capture One ") + row.number);
    EXPECT_EQ(scriptName(row.version), row.script);
    EXPECT_EQ(captureOneVersionFromRawValue(row.raw), row.version);
    EXPECT_EQ(Corvane::toDescriptor(row.version), AppleEventDescriptor::string(row.raw));
}

INSTANTIATE_TEST_SUITE_P(
    AllCases, CaptureOneVersions,
    ::testing::Values(
        VersionRow{CaptureOneVersion::v11, "11", "11", "com.phaseone.captureone11", "CaptureOne11Actions"},
        VersionRow{CaptureOneVersion::v12, "12", "12", "com.phaseone.captureone12", "CaptureOne12Actions"},
        VersionRow{CaptureOneVersion::v20, "13", "20", "com.captureone.captureone13", "CaptureOne20Actions"},
        VersionRow{CaptureOneVersion::v21, "14", "21", "com.captureone.captureone14", "CaptureOne21Actions"},
        VersionRow{CaptureOneVersion::v22, "15", "22", "com.captureone.captureone15", "CaptureOne22Actions"},
        VersionRow{CaptureOneVersion::v23, "16", "23", "com.captureone.captureone16",
                   "CaptureOne23Actions"}));

// allCaptureOneVersions lists the six cases oldest first. Lookup matches only the exact raw text,
// so "20", a version number rather than a raw value, fails, and so does " 13".
TEST(CaptureOneVersion, OrderAndUnknownTexts) {
    const auto& all = allCaptureOneVersions();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.front(), CaptureOneVersion::v11);
    EXPECT_EQ(all.back(), CaptureOneVersion::v23);
    EXPECT_EQ(captureOneVersionFromRawValue("13"), CaptureOneVersion::v20);
    EXPECT_EQ(captureOneVersionFromRawValue("20"), std::nullopt);
    EXPECT_EQ(captureOneVersionFromRawValue(" 13"), std::nullopt);
}

// One error case: a factory for the error and its three expected texts.
struct ErrorRow {
    const char* name;
    std::function<CaptureOneError()> make;
    QString description;
    QString reason;
    QString suggestion;
};

// Names the case where the test log shows its parameter.
void PrintTo(const ErrorRow& row, std::ostream* out) {
    *out << row.name;
}

class CaptureOneErrors : public ::testing::TestWithParam<ErrorRow> {};

// printableDescription is the three texts joined by newlines, in the order description, reason,
// suggestion.
TEST_P(CaptureOneErrors, Texts) {
    const CaptureOneError error = GetParam().make();
    EXPECT_EQ(error.description(), GetParam().description);
    EXPECT_EQ(error.failureReason(), GetParam().reason);
    EXPECT_EQ(error.recoverySuggestion(), GetParam().suggestion);
    EXPECT_EQ(error.printableDescription(),
              GetParam().description + "\n" + GetParam().reason + "\n" + GetParam().suggestion);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureOneErrors,
    ::testing::Values(ErrorRow{"resultWasNil", [] { return CaptureOneError::resultWasNil("favoritesList"); },
                               "Unexpected Type", "Result of script \"favoritesList\" was unexpectedly nil.",
                               "Please report this error to the developer"},
                      ErrorRow{"unexpectedType",
                               [] { return CaptureOneError::unexpectedType("makeDirsAndFaves", "String"); },
                               "Unexpected Type",
                               "Script \"makeDirsAndFaves\" did not return a String as expected.",
                               "Please report this error to the developer"},
                      ErrorRow{"notRunning", [] { return CaptureOneError::captureOneNotRunning(); },
                               "Capture One is not running", "Capture One is not running.",
                               "Launch Capture One"}),
    [](const auto& info) { return std::string(info.param.name); });

// The static_assert pins CaptureOne::CaptureOne::Error to the same type, so code catching either
// name sees one error type. Binding to a Platform::Error reference extends the temporary's
// lifetime and still yields the derived text.
TEST(CaptureOneError, IsTheObjectsError) {
    static_assert(std::is_same_v<::CaptureOne::CaptureOne::Error, CaptureOneError>);
    const Platform::Error& base = CaptureOneError::captureOneNotRunning();
    EXPECT_EQ(base.description(), "Capture One is not running");
}

struct NamesRow {
    const char* name;
    QStringList answer;
    QStringList expected;
};

// Names the case where the test log shows its parameter.
void PrintTo(const NamesRow& row, std::ostream* out) {
    *out << row.name;
}

class FavoriteNames : public ::testing::TestWithParam<NamesRow> {};

// Names are deduplicated, with canonically equivalent spellings counted as one and the first one
// kept, then sorted by Unicode scalar value. That puts "A" (U+0041) before "a" (U+0061) and a
// prefix before its longer forms.
TEST_P(FavoriteNames, UniqueAndSortedByScalars) {
    EXPECT_EQ(uniqueSortedNames(GetParam().answer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FavoriteNames,
    ::testing::Values(NamesRow{"caseOrder", {"b", "A", "b", "a"}, {"A", "a", "b"}},
                      NamesRow{"prefixFirst", {"Shot10", "Shot1", "Shot"}, {"Shot", "Shot1", "Shot10"}},
                      NamesRow{"canonicalEquivalence",
                               {QString::fromUtf8("Cafe\u0301"), QString::fromUtf8("Caf\u00e9")},
                               {QString::fromUtf8("Cafe\u0301")}},
                      // U+1F600 (a surrogate pair in UTF-16) sorts after U+FF21 by scalar value.
                      NamesRow{"scalarsNotCodeUnits",
                               {QString::fromUtf8("\U0001F600"), QString::fromUtf8("\uFF21")},
                               {QString::fromUtf8("\uFF21"), QString::fromUtf8("\U0001F600")}},
                      NamesRow{"empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The prefix test works on whole characters with canonical equivalence, not on token boundaries:
// "Shot10_001" starts with "Shot1", and an empty prefix always matches. A decomposed "e" plus
// combining accent counts as one character, so "Cafe" would split it and is not a prefix, while a
// precomposed "é" matches a decomposed one.
TEST(CharacterPrefix, Rules) {
    EXPECT_TRUE(hasCharacterPrefix("Shot1_001", "Shot1"));
    EXPECT_TRUE(hasCharacterPrefix("Shot10_001", "Shot1"));
    EXPECT_TRUE(hasCharacterPrefix("Shot1", "Shot1"));
    EXPECT_TRUE(hasCharacterPrefix("Shot1", ""));
    EXPECT_FALSE(hasCharacterPrefix("Shot", "Shot1"));
    EXPECT_TRUE(hasCharacterPrefix(QString::fromUtf8("Caf\u00e9_1"), QString::fromUtf8("Cafe\u0301")));
    EXPECT_FALSE(hasCharacterPrefix(QString::fromUtf8("Cafe\u0301_1"), "Cafe"));
}

TEST(CollectionInformation, FromTheHandlersList) {
    using Information = CaptureOneCollection::Information;
    // Wraps items in a list descriptor, which is the shape a handler answers with.
    const auto list = [](std::vector<AppleEventDescriptor> items) { return Corvane::listDescriptor(items); };
    // A five-item answer decodes: a name, a kind code ("CCal" reads as album), two missing values
    // that leave folder and rules empty, and a variant count.
    const auto info = Information::fromDescriptor(
        list({AppleEventDescriptor::string("Shots"), AppleEventDescriptor::string("CCal"),
              Corvane::missingValue(), Corvane::missingValue(), AppleEventDescriptor::int32(12)}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->collectionName, "Shots");
    EXPECT_EQ(info->kind, CaptureOneCollection::Kind::album);
    EXPECT_EQ(info->variantCount, 12);
    EXPECT_EQ(info->folder, std::nullopt);
    EXPECT_EQ(info->rules, std::nullopt);
    // The kind must arrive as its code. The text "album" makes the whole decode fail.
    EXPECT_FALSE(Information::fromDescriptor(
        list({AppleEventDescriptor::string("Shots"), AppleEventDescriptor::string("album"),
              Corvane::missingValue(), Corvane::missingValue(), AppleEventDescriptor::int32(12)})));
    // Fewer than five items make the decode fail.
    EXPECT_FALSE(Information::fromDescriptor(
        list({AppleEventDescriptor::string("Shots"), AppleEventDescriptor::string("CCal"),
              Corvane::missingValue(), Corvane::missingValue()})));
    // Information only reads from a handler, and its descriptor is the null descriptor.
    EXPECT_EQ(info->toDescriptor(), AppleEventDescriptor::nullDescriptor());
}

// Five flags decode into a bit field with the first flag as bit 0. true,false,true,false,false
// gives 1 + 4 = 5, printed most significant bit first without leading zeros as "101".
TEST(CollectionType, FromAndToTheHandlersList) {
    const auto flags = Corvane::toDescriptor(QList<bool>{true, false, true, false, false});
    const auto type = CollectionType::fromDescriptor(flags);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->rawValue, 5);
    EXPECT_EQ(type->bitString(), "101");
    // 21 characters: five of them lie outside the basic plane.
    EXPECT_EQ(type->description().toUcs4().size(), 21);
    EXPECT_TRUE(type->description().endsWith(
        QString::fromUcs4(U"\U0010031F\U0010011C\U001008CC\U00100211\U001002B4")));
    // Encoding 31 gives all five flags set, and an empty type prints "0". A list of any length
    // other than five is rejected.
    EXPECT_EQ(CollectionType{31}.toDescriptor(), Corvane::toDescriptor(QList<bool>(5, true)));
    EXPECT_EQ(CollectionType{}.bitString(), "0");
    EXPECT_FALSE(CollectionType::fromDescriptor(Corvane::toDescriptor(QList<bool>{true, true})));
}

} // namespace
