/*
 * Checks how session tokens are read from their written form, such as "{RegexCount 4|frame}" with
 * '|' standing for the parameter separator. It covers which parameters are accepted and which are
 * refused with which error kind. It checks that a refused or unknown token stays verbatim as text
 * inside a decoded pattern. It also checks what identity a read token gets, and that each accepted
 * written form encodes back unchanged. withSeparators and readSingle turn the written cases into
 * typed tokens. The counter tests also check the one debug log entry written when a group name is
 * missing.
 */
#include "platform/log/LogCapture.h"
#include "session_core/tokens/FileMetadata.h"
#include "session_core/tokens/OutputFileExtension.h"
#include "session_core/tokens/RegexCounter.h"
#include "session_core/tokens/RegexWord.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "session_core/tokens/ShotName.h"
#include "tokens/token_naming/ParameterReadingError.h"
#include "tokens/token_naming/TokenError.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Keelstone;
using Quillmark::ParameterReadingError;
using Quillmark::PatternItem;

namespace {

// The character placed between a token's parameters in its written form.
const QString RS(QChar(0x1E));

// Replaces every '|' with the separator. For example, "{RegexCount 3|frame2}" becomes a counter
// with 3 digits and group name frame2.
QString withSeparators(const char* text) {
    return QString::fromUtf8(text).replace(u'|', RS);
}

// Decodes one written token and casts it to T. Any exception from decodeSingle propagates.
template <typename T>
T readSingle(const QString& text) {
    const PatternItem item = sessionShared().decodeSingle(text);
    const T* token = item.tokenAs<T>();
    // A wrong type records a failure and returns a default T, so the calling test goes on with
    // harmless values instead of crashing.
    if (!token) {
        ADD_FAILURE() << "not read as the expected type: " << text.toStdString();
        return T();
    }
    return *token;
}

// The subsystem and message under which a counter reports a missing group name.
const QString counterLogSubsystem = QStringLiteral("photo.vantmere.Keelstone");
const QString groupNameMessage = QStringLiteral("Failed to decode groupName, defaulting to nil");

} // namespace

// A read counter keeps id 0, unlike a read ShotName. A missing group name is not an error: it only
// leaves one Debug entry in category "Tokens".
TEST(SessionTokenReading, CounterWithoutGroupNameLogsAndKeepsIdentityZero) {
    Platform::LogCapture capture(counterLogSubsystem);
    const Tokens::RegexCounter counter = readSingle<Tokens::RegexCounter>(QStringLiteral("{RegexCount 4}"));
    EXPECT_EQ(counter.id(), 0);
    EXPECT_EQ(counter.digits(), 4);
    EXPECT_FALSE(counter.groupName());
    const std::vector<Platform::LogEntry> entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, groupNameMessage);
    EXPECT_EQ(entries[0].category, QStringLiteral("Tokens"));
    EXPECT_EQ(entries[0].level, Platform::LogLevel::Debug);
}

// With a valid group name the counter reads silently.
TEST(SessionTokenReading, CounterWithGroupNameLogsNothing) {
    Platform::LogCapture capture(counterLogSubsystem);
    const Tokens::RegexCounter counter =
        readSingle<Tokens::RegexCounter>(withSeparators("{RegexCount 3|frame2}"));
    EXPECT_EQ(counter.id(), 0);
    EXPECT_EQ(counter.digits(), 3);
    EXPECT_EQ(counter.groupName(), QStringLiteral("frame2"));
    EXPECT_TRUE(capture.entries().empty());
}

// A written token that must be refused, with the error kind decodeSingle has to throw.
struct RefusedCase {
    const char* pattern; // "|" stands for the parameter separator
    ParameterReadingError::Kind kind;
};

// Names the case where the test log shows its parameter.
void PrintTo(const RefusedCase& row, std::ostream* out) {
    *out << row.pattern;
}

class RefusedToken : public ::testing::TestWithParam<RefusedCase> {};

// decodeSingle must throw a ParameterReadingError of the listed kind, and FAIL catches a
// successful read. Wrapped between "a" and "b", the same text must decode into three items, with
// the bad token kept verbatim as the middle text, and encode back to the input.
TEST_P(RefusedToken, FailsToReadAndStaysTextInADecodedPattern) {
    const QString text = withSeparators(GetParam().pattern);
    try {
        sessionShared().decodeSingle(text);
        FAIL() << "read " << GetParam().pattern;
    } catch (const ParameterReadingError& error) {
        EXPECT_EQ(error.kind(), GetParam().kind) << error.message().toStdString();
    }
    const Quillmark::PatternItems items =
        sessionShared().decode(QStringLiteral("a") + text + QStringLiteral("b"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].text(), text);
    EXPECT_EQ(sessionShared().encode(items), QStringLiteral("a") + text + QStringLiteral("b"));
}

// Negative digits, bad group names and unknown Shot properties or output extensions are
// dataCorrupted. Extensions are case-sensitive, as "JPG" shows. Missing or non-numeric digits, and
// RegexWord values other than lowercase true or false, are typeMismatch. The name generator
// numbers the cases, since patterns with braces and spaces are not valid test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedToken,
    ::testing::Values(RefusedCase{"{RegexCount -1}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{RegexCount -4|frame}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{RegexCount 4|1frame}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{RegexCount 4|frame-no}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{RegexCount 4|two words}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{RegexCount 4|Bild\xc3\xa4}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{RegexCount 4|_x}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{RegexCount 4|}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{RegexCount four}", ParameterReadingError::Kind::typeMismatch},
                      RefusedCase{"{RegexCount}", ParameterReadingError::Kind::typeMismatch},
                      RefusedCase{"{Shot name}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{Shot}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{OutputExtension gif}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{OutputExtension JPG}", ParameterReadingError::Kind::dataCorrupted},
                      RefusedCase{"{RegexWord yes}", ParameterReadingError::Kind::typeMismatch},
                      RefusedCase{"{RegexWord True}", ParameterReadingError::Kind::typeMismatch}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return "case" + std::to_string(info.index); });

// The accepted names start with a letter and continue with letters or digits. Empty, digit-first,
// underscore, space and trailing hyphen are refused.
TEST(SessionTokenReading, ValidGroupNames) {
    for (const char* name : {"a", "Z", "frame", "Frame2", "n123"}) {
        EXPECT_TRUE(Tokens::isValidGroupName(QString::fromUtf8(name))) << name;
    }
    for (const char* name : {"", "1", "a_b", "a b", "\xc3\xa4", "a-"}) {
        EXPECT_FALSE(Tokens::isValidGroupName(QString::fromUtf8(name))) << name;
    }
}

TEST(SessionTokenReading, ParametersAreReadInOrderAndExtrasIgnored) {
    // Parameters are read by position and surplus ones dropped, so "extra" is ignored.
    EXPECT_EQ(readSingle<Tokens::ShotName>(withSeparators("{Shot shotSetList|extra}")).property(),
              Tokens::ShotProperty::setList);
    EXPECT_EQ(readSingle<Tokens::OutputFileExtension>(QStringLiteral("{OutputExtension psd}")).fileType(),
              Tokens::OutputFileType::psd);
    // The written value raw reads as OutputFileType::original.
    EXPECT_EQ(readSingle<Tokens::OutputFileExtension>(QStringLiteral("{OutputExtension raw}")).fileType(),
              Tokens::OutputFileType::original);
    EXPECT_TRUE(readSingle<Tokens::RegexWord>(QStringLiteral("{RegexWord true}")).optional());
    EXPECT_EQ(readSingle<Tokens::FileMetadata>(QStringLiteral("{Metadata LensModel}")).metadataKey(),
              QStringLiteral("LensModel"));
    // A leading plus is accepted, giving 2 digits, and the third parameter is dropped.
    EXPECT_EQ(readSingle<Tokens::RegexCounter>(withSeparators("{RegexCount +2|g|more}")).digits(), 2);
    // Types without parameters ignore any.
    const PatternItem filename = sessionShared().decodeSingle(QStringLiteral("{Filename whatever}"));
    ASSERT_TRUE(filename.isToken());
    EXPECT_EQ(filename.token()->prefix(), QStringLiteral("Filename"));
}

TEST(SessionTokenReading, ReadTokensGetAFreshIdentityExceptTheCounter) {
    // Two separate reads of the same text get different positive ids.
    const Tokens::ShotName first = readSingle<Tokens::ShotName>(QStringLiteral("{Shot shotName}"));
    const Tokens::ShotName second = readSingle<Tokens::ShotName>(QStringLiteral("{Shot shotName}"));
    EXPECT_GT(first.id(), 0);
    EXPECT_GT(second.id(), 0);
    EXPECT_NE(first.id(), second.id());
    // decode instead sets each token's id to its item index: the text "/x_" takes index 1, so the
    // counter gets 2 and the extension 3.
    const Quillmark::PatternItems items =
        sessionShared().decode(QStringLiteral("{Shot shotName}/x_{RegexCount 4}{FileExtension}"));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].token()->id(), 0);
    EXPECT_EQ(items[1].text(), QStringLiteral("/x_"));
    EXPECT_EQ(items[2].token()->id(), 2);
    EXPECT_EQ(items[3].token()->id(), 3);
}

TEST(SessionTokenReading, WrittenFormsRoundTrip) {
    // The list covers every property and file type, a zero-digit counter and a counter with a
    // group name, which encodes with the separator.
    for (const char* written : {"{Shot shotName}",
                                "{Shot shotNickname}",
                                "{Shot shotSetList}",
                                "{Filename}",
                                "{OutputPattern}",
                                "{ParentFolder}",
                                "{SessionPath}",
                                "{FileExtension}",
                                "{OutputExtension jpg}",
                                "{OutputExtension tif}",
                                "{OutputExtension dng}",
                                "{OutputExtension png}",
                                "{OutputExtension psd}",
                                "{OutputExtension raw}",
                                "{Metadata Rating}",
                                "{Metadata ColorTag}",
                                "{DocName}",
                                "{RegexWord false}",
                                "{RegexWord true}",
                                "{OptionalFolder}",
                                "{RegexCount 4}",
                                "{RegexCount 0}",
                                "{RegexCount 6|frame}"}) {
        const QString text = withSeparators(written);
        const PatternItem item = sessionShared().decodeSingle(text);
        ASSERT_TRUE(item.isToken()) << written;
        EXPECT_EQ(sessionShared().encode(*item.token()), text) << written;
    }
}

// Prefixes outside the twelve session types are unknown to this manager. decodeSingle throws
// TokenError, and decode keeps the whole text as one text item.
TEST(SessionTokenReading, BuiltInPrefixesAreUnknown) {
    for (const char* written :
         {"{BasicCounter capture|4}", "{ComputerName}", "{Text shotName}", "{Fixed a}"}) {
        const QString text = withSeparators(written);
        EXPECT_THROW(sessionShared().decodeSingle(text), Quillmark::TokenError) << written;
        const Quillmark::PatternItems items = sessionShared().decode(text);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].text(), text);
    }
}
