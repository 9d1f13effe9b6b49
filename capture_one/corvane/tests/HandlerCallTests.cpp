/*
 * Tests how AppleScript handlers and whole scripts are run through a recording script host, and
 * how their results and failures are reported. A handler call sends one AppleEvent carrying the
 * handler name and an argument list. The host returns the answer or failure preset for that
 * handler, and the typed helpers convert that answer or raise ScriptError or ResultError. The
 * HandlerCalls fixture installs the recording host for the test's lifetime and loads a script
 * through it. Other tests use parameter tables for error dictionaries, per-kind descriptor type
 * settings and error texts, and a few run without the fixture.
 */
#include "capture_one/corvane/HandlerCalls.h"
#include "capture_one/corvane/PrintableDescription.h"
#include "platform/apple_events/ScriptHost.h"
#include "platform/apple_events/testing/RecordingScriptHost.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <atomic>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace Corvane;
using Platform::fourCharCode;

class HandlerCalls : public ::testing::Test {
protected:
    // Members initialise in declaration order: the host is made first, scope installs it, and only
    // then is script loaded. Reordering these would load the script without the recording host in
    // place.
    std::shared_ptr<Testing::RecordingScriptHost> host = std::make_shared<Testing::RecordingScriptHost>();
    Platform::ScopedScriptHost scope{host};
    std::shared_ptr<Platform::CompiledScript> script = loadAppleScript(QUrl::fromLocalFile("/Actions.scpt"));

    // Returns the ScriptError the call throws. If none is thrown, the test is marked failed and a
    // compile error is returned so the caller's checks still run.
    template <typename Call>
    ScriptError scriptError(Call&& call) {
        try {
            call();
        } catch (const ScriptError& error) {
            return error;
        }
        ADD_FAILURE() << "no script error";
        return ScriptError::couldNotCompileSource("none");
    }

    // Same pattern for ResultError, returning a resultWasNil error when nothing is thrown.
    template <typename Call>
    ResultError resultError(Call&& call) {
        try {
            call();
        } catch (const ResultError& error) {
            return error;
        }
        ADD_FAILURE() << "no result error";
        return ResultError::resultWasNil("none");
    }
};

// One call sends exactly one event. The handler name goes under snam, and the arguments go in call
// order as one list under the direct parameter.
TEST_F(HandlerCalls, EventShape) {
    executeHandlerVoid(*script, "setCaptureFolder", QString("/Shoot/Shot 1"), true);
    const auto events = host->events();
    ASSERT_EQ(events.size(), 1u);
    const Platform::AppleEvent& event = events.front();
    EXPECT_EQ(event.eventClass(), fourCharCode("ascr"));
    EXPECT_EQ(event.eventID(), fourCharCode("psbr"));
    EXPECT_EQ(event.target(), AppleEventDescriptor::processSerialNumber(0, 2));
    EXPECT_EQ(event.target().data().size(), 8);
    EXPECT_EQ(event.returnID(), -1);
    EXPECT_EQ(event.transactionID(), 0);
    EXPECT_EQ(event.paramDescriptorForKeyword(fourCharCode("snam")),
              AppleEventDescriptor::string("setCaptureFolder"));
    EXPECT_EQ(
        event.paramDescriptorForKeyword(fourCharCode("----")),
        listDescriptor({AppleEventDescriptor::string("/Shoot/Shot 1"), AppleEventDescriptor::boolean(true)}));
}

// Even with no arguments the direct parameter is present, as an empty list.
TEST_F(HandlerCalls, NoArgumentsStillSendsAnEmptyList) {
    executeHandler(*script, "favoritesList", {});
    const auto direct = host->events().front().paramDescriptorForKeyword(fourCharCode("----"));
    ASSERT_TRUE(direct);
    EXPECT_TRUE(direct->isList());
    EXPECT_EQ(direct->numberOfItems(), 0);
}

// executeHandler returns the preset descriptor as it is. The Value and Optional helpers convert it
// to the requested type.
TEST_F(HandlerCalls, ResultComesBackUnchanged) {
    host->answer("getCaptureFolderName", AppleEventDescriptor::int32(5));
    EXPECT_EQ(executeHandler(*script, "getCaptureFolderName", {}), AppleEventDescriptor::int32(5));
    host->answer("name", AppleEventDescriptor::string("Capture"));
    EXPECT_EQ(executeHandlerValue<QString>(*script, "name"), "Capture");
    EXPECT_EQ(executeHandlerOptional<QString>(*script, "name"), "Capture");
}

TEST_F(HandlerCalls, FailedHandler) {
    // The source is set before the script is reloaded, so the error can quote it.
    host->setSource(QString("on setCaptureFolder(p)\nend"));
    script = loadAppleScript(QUrl::fromLocalFile("/Actions.scpt"));
    host->fail("setCaptureFolder", {{Platform::AppleScriptErrorMessage, "Folder not found"},
                                    {Platform::AppleScriptErrorNumber, -1728}});
    const ScriptError error =
        scriptError([&] { executeHandlerValue<QString>(*script, "setCaptureFolder", QString("/a")); });
    EXPECT_EQ(error.kind(), ScriptError::Kind::couldNotExecute);
    EXPECT_EQ(error.method(), "setCaptureFolder");
    EXPECT_EQ(error.script(), "on setCaptureFolder(p)\nend");
    EXPECT_EQ(error.error(), "Folder not found");
    EXPECT_EQ(error.number(), -1728);
    EXPECT_EQ(error.description(), "Folder not found");
    // failureReason lists the arguments in descriptor print form. printableDescription joins
    // description, failureReason and a recovery line with newlines.
    EXPECT_EQ(error.failureReason(), "Error Executing handler 'setCaptureFolder' with ['utxt'(\"/a\")]");
    EXPECT_EQ(error.printableDescription(), "Folder not found\nError Executing handler 'setCaptureFolder' "
                                            "with ['utxt'(\"/a\")]\nNo suggested recovery");
}

// errorInfo is the failure dictionary the host reports. message and number are what the
// ScriptError should extract from it.
struct ErrorInfoRow {
    const char* name;
    QVariantMap errorInfo;
    QString message;
    std::optional<qint64> number;
};

// Names the case where the test log shows its parameter.
void PrintTo(const ErrorInfoRow& row, std::ostream* out) {
    *out << row.name;
}

class ErrorDictionaries : public HandlerCalls, public ::testing::WithParamInterface<ErrorInfoRow> {};

// The fixture script was loaded with no source set, so script() gives its fallback text.
TEST_P(ErrorDictionaries, MessageAndNumber) {
    host->fail("run", GetParam().errorInfo);
    const ScriptError error = scriptError([&] { executeHandler(*script, "run", {}); });
    EXPECT_EQ(error.error(), GetParam().message);
    EXPECT_EQ(error.number(), GetParam().number);
    EXPECT_EQ(error.script(), "Script has no source code available");
}

// A message that is not text falls back to the default message. The number must be a whole
// integer: the text "3" and 2.5 give nullopt, while 2^40 is kept in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorDictionaries,
    ::testing::Values(
        ErrorInfoRow{"empty", {}, "No error message provided", std::nullopt},
        ErrorInfoRow{"messageNotText",
                     {{Platform::AppleScriptErrorMessage, 12}, {Platform::AppleScriptErrorNumber, 3}},
                     "No error message provided",
                     3},
        ErrorInfoRow{"numberNotInteger",
                     {{Platform::AppleScriptErrorMessage, "x"}, {Platform::AppleScriptErrorNumber, "3"}},
                     "x",
                     std::nullopt},
        ErrorInfoRow{"realNumber",
                     {{Platform::AppleScriptErrorMessage, "x"}, {Platform::AppleScriptErrorNumber, 2.5}},
                     "x",
                     std::nullopt},
        ErrorInfoRow{"wideNumber",
                     {{Platform::AppleScriptErrorMessage, "x"},
                      {Platform::AppleScriptErrorNumber, qlonglong(1) << 40}},
                     "x",
                     qint64(1) << 40}),
    [](const auto& info) { return std::string(info.param.name); });

// An int32 answer to a QString call fails as unexpectedType. The error carries the expected kind
// and the received descriptor, and has no failure reason of its own.
TEST_F(HandlerCalls, UnexpectedType) {
    host->answer("setCaptureFolder", AppleEventDescriptor::int32(7));
    const ResultError error =
        resultError([&] { executeHandlerValue<QString>(*script, "setCaptureFolder", QString("/a")); });
    EXPECT_EQ(error.kind(), ResultError::Kind::unexpectedType);
    EXPECT_EQ(error.expected(), DescriptorType::string);
    EXPECT_EQ(error.received(), AppleEventDescriptor::int32(7));
    EXPECT_EQ(error.description(),
              "AppleScript Handler 'setCaptureFolder' expected 'string' but returned ''long'(7)'");
    EXPECT_EQ(error.printableDescription(),
              "AppleScript Handler 'setCaptureFolder' expected 'string' but returned ''long'(7)'\n"
              "No failure reason specified\nNo suggested recovery");
}

// Sets a kind's process-wide descriptor type for one case and puts the old one back.
class ScopedDescriptorType {
public:
    // exchange writes the new value and returns the old one in one atomic step. The destructor
    // stores the old value back.
    ScopedDescriptorType(std::atomic<DescriptorType>& setting, DescriptorType value)
        : m_setting(setting)
        , m_old(setting.exchange(value)) {}
    ~ScopedDescriptorType() { m_setting.store(m_old); }

    // Copying is deleted so the old value is restored exactly once.
    ScopedDescriptorType(const ScopedDescriptorType&) = delete;
    ScopedDescriptorType& operator=(const ScopedDescriptorType&) = delete;

private:
    // A reference to the process-wide setting, so that setting must outlive the guard.
    std::atomic<DescriptorType>& m_setting;
    DescriptorType m_old;
};

// A basic kind's setting, and the kind a typed call expecting that kind names when the
// answer does not read.
struct BasicKindRow {
    const char* name;
    std::atomic<DescriptorType>* setting;
    DescriptorType initial;
    // A pointer to an expectedByFailedCall<T> instance, because a row cannot carry a template
    // parameter.
    DescriptorType (*expectedByFailedCall)(Platform::CompiledScript& script);
};

void PrintTo(const BasicKindRow& row, std::ostream* out) {
    *out << row.name;
}

// Calls the handler answer, expecting it to fail, and returns the kind the ResultError says was
// expected. If the answer reads, the test is marked failed and unknown is returned.
template <typename T>
DescriptorType expectedByFailedCall(Platform::CompiledScript& script) {
    try {
        executeHandlerValue<T>(script, "answer");
    } catch (const ResultError& error) {
        return error.expected();
    }
    ADD_FAILURE() << "the answer was read";
    return DescriptorType::unknown;
}

class BasicKindSettings : public HandlerCalls, public ::testing::WithParamInterface<BasicKindRow> {};

TEST_P(BasicKindSettings, ATypedCallNamesTheKindsCurrentSetting) {
    const BasicKindRow& row = GetParam();
    // No basic kind reads an empty list.
    host->answer("answer", AppleEventDescriptor::listDescriptor());
    // The kind named first is the row's initial setting. Inside the block it is record, and after
    // the guard ends the initial setting is back.
    EXPECT_EQ(row.expectedByFailedCall(*script), row.initial);
    {
        const ScopedDescriptorType changed(*row.setting, DescriptorType::record);
        EXPECT_EQ(row.expectedByFailedCall(*script), DescriptorType::record);
    }
    EXPECT_EQ(row.expectedByFailedCall(*script), row.initial);
}

// Each row pairs a setting with the instantiation for the same type, so the setting changed is the
// one the failing call reports.
INSTANTIATE_TEST_SUITE_P(
    SixKinds, BasicKindSettings,
    ::testing::Values(BasicKindRow{"text", &DescriptorConversion<QString>::type, DescriptorType::string,
                                   &expectedByFailedCall<QString>},
                      BasicKindRow{"date", &DescriptorConversion<QDateTime>::type, DescriptorType::date,
                                   &expectedByFailedCall<QDateTime>},
                      BasicKindRow{"boolean", &DescriptorConversion<bool>::type, DescriptorType::boolean,
                                   &expectedByFailedCall<bool>},
                      BasicKindRow{"real", &DescriptorConversion<double>::type, DescriptorType::double_,
                                   &expectedByFailedCall<double>},
                      BasicKindRow{"fileURL", &DescriptorConversion<QUrl>::type, DescriptorType::fileURL,
                                   &expectedByFailedCall<QUrl>},
                      BasicKindRow{"integer", &DescriptorConversion<qint64>::type, DescriptorType::int32,
                                   &expectedByFailedCall<qint64>}),
    [](const auto& info) { return std::string(info.param.name); });

// The text and date readers take a descriptor of the kind their setting holds now.
TEST_F(HandlerCalls, TextAndDateReadersFollowTheirSetting) {
    // Under the default string setting, a TEXT-typed answer gives nullopt rather than an error.
    // With text set to char_ it reads "Shots", and with dates set to string the date answer no
    // longer reads.
    const AppleEventDescriptor plainText(fourCharCode("TEXT"), "Shots");
    const QDateTime date(QDate(2023, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
    host->answer("name", plainText);
    host->answer("date", AppleEventDescriptor::date(date));
    EXPECT_EQ(executeHandlerOptional<QString>(*script, "name"), std::nullopt);
    EXPECT_EQ(executeHandlerOptional<QDateTime>(*script, "date"), date);
    {
        const ScopedDescriptorType text(DescriptorConversion<QString>::type, DescriptorType::char_);
        const ScopedDescriptorType dates(DescriptorConversion<QDateTime>::type, DescriptorType::string);
        EXPECT_EQ(executeHandlerOptional<QString>(*script, "name"), "Shots");
        EXPECT_EQ(executeHandlerOptional<QDateTime>(*script, "date"), std::nullopt);
    }
    EXPECT_EQ(executeHandlerOptional<QString>(*script, "name"), std::nullopt);
}

// A missingValue answer gives nullopt, and so does a handler with no preset answer.
TEST_F(HandlerCalls, OptionalResultOfMissingValueIsNone) {
    host->answer("variantsIn", missingValue());
    EXPECT_EQ(executeHandlerOptional<QStringList>(*script, "variantsIn", QString("Shots")), std::nullopt);
    EXPECT_EQ(executeHandlerOptional<QStringList>(*script, "other"), std::nullopt);
}

// A string result read as qint64 gives nullopt from the Optional helper, but resultWasNil, not
// unexpectedType, from the Value helper. Its method is empty.
TEST_F(HandlerCalls, WholeScript) {
    host->answerScript(AppleEventDescriptor::string("done"));
    EXPECT_EQ(executeScriptValue<QString>(*script), "done");
    EXPECT_EQ(executeScriptOptional<qint64>(*script), std::nullopt);
    const ResultError error = resultError([&] { executeScriptValue<qint64>(*script); });
    EXPECT_EQ(error.kind(), ResultError::Kind::resultWasNil);
    EXPECT_EQ(error.method(), "");
    EXPECT_EQ(error.description(), "AppleScript Handler '' returned nil");

    // A failing whole script has no method and no arguments, so failureReason names the script
    // instead of a handler.
    host->failScript({{Platform::AppleScriptErrorMessage, "Boom"}});
    const ScriptError failed = scriptError([&] { executeScript(*script); });
    EXPECT_EQ(failed.method(), std::nullopt);
    EXPECT_TRUE(failed.args().empty());
    EXPECT_EQ(failed.failureReason(), "Error Executing Script");
    EXPECT_EQ(failed.printableDescription(), "Boom\nError Executing Script\nNo suggested recovery");
}

TEST_F(HandlerCalls, WideIntegerArgumentIsRefusedBeforeSending) {
    // 2^31 is one above the int32 maximum. The call throws while building its arguments, so no
    // event reaches the host.
    EXPECT_THROW(executeHandlerVoid(*script, "setCaptureCounter", qint64(1) << 31),
                 DescriptorConversionError);
    EXPECT_TRUE(host->events().empty());
}

TEST_F(HandlerCalls, CompiledSourceRunsAsAWholeScript) {
    host->answerScript(AppleEventDescriptor::int32(4));
    // compileAppleScript passes the source to the host, which records it, and the result keeps the
    // source and runs as a whole script.
    const auto compiled = compileAppleScript("return 4");
    EXPECT_EQ(host->compiledSources(), QStringList{"return 4"});
    EXPECT_EQ(executeScriptValue<qint64>(*compiled), 4);
    EXPECT_EQ(compiled->source(), "return 4");
}

TEST(CompileAppleScript, WithoutAScriptEngine) {
    // With the unavailable host installed, compiling throws couldNotCompileSource and the error
    // keeps the source text.
    Platform::ScopedScriptHost scope(std::make_shared<Platform::UnavailableScriptHost>());
    try {
        compileAppleScript("tell application \"Capture One\" to activate");
        FAIL() << "compiled";
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.kind(), ScriptError::Kind::couldNotCompileSource);
        EXPECT_EQ(error.source(), "tell application \"Capture One\" to activate");
        EXPECT_EQ(error.failureReason(), "The AppleScript source could not be compiled");
    }
}

TEST(ScriptErrorNumber, WholeNumbersOnly) {
    using Platform::AppleScriptErrorNumber;
    // Integer variants are accepted up to the qint64 range. An unsigned 2^63 is above that range
    // and gives nullopt, as do text, a fraction and an absent key.
    EXPECT_EQ(scriptErrorNumber({{AppleScriptErrorNumber, -1708}}), -1708);
    EXPECT_EQ(scriptErrorNumber({{AppleScriptErrorNumber, qint64(1) << 40}}), qint64(1) << 40);
    EXPECT_EQ(scriptErrorNumber({{AppleScriptErrorNumber, quint64(1) << 63}}), std::nullopt);
    EXPECT_EQ(scriptErrorNumber({{AppleScriptErrorNumber, QString("-1708")}}), std::nullopt);
    EXPECT_EQ(scriptErrorNumber({{AppleScriptErrorNumber, 1.5}}), std::nullopt);
    EXPECT_EQ(scriptErrorNumber({}), std::nullopt);
}

TEST(LoadAppleScript, MissingFileWithTheSystemHost) {
    // No host is installed here. The file name inside a fresh temporary directory does not exist,
    // so loading fails with the URL kept in at().
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.filePath("CaptureOneActions.scpt"));
    try {
        loadAppleScript(url);
        FAIL();
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.kind(), ScriptError::Kind::couldNotLoadScript);
        EXPECT_EQ(error.at(), url);
        EXPECT_EQ(error.description(), "Error Loading Script");
        EXPECT_TRUE(
            error.failureReason().startsWith("The script CaptureOneActions.scpt could not be loaded: {"));
        EXPECT_TRUE(error.printableDescription().endsWith("\nNo suggested recovery"));
    }
}

struct ErrorTextRow {
    const char* name;
    // make returns the error through a shared_ptr to the base Platform::Error, so
    // printableDescription works from the base type.
    std::function<std::shared_ptr<Platform::Error>()> make;
    QString printable;
};

// Names the case where the test log shows its parameter.
void PrintTo(const ErrorTextRow& row, std::ostream* out) {
    *out << row.name;
}

class ErrorTexts : public ::testing::TestWithParam<ErrorTextRow> {};

TEST_P(ErrorTexts, ThreeLines) {
    const auto error = GetParam().make();
    EXPECT_EQ(Corvane::printableDescription(*error), GetParam().printable);
}

// Where an error has no reason or recovery, a fallback line is used. The compile error uses the
// same text for description and reason. Arguments print in descriptor form, as in 'long'(1) and
// 'fals'.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorTexts,
    ::testing::Values(
        ErrorTextRow{
            "locate",
            [] { return std::make_shared<ScriptError>(ScriptError::couldNotLocateResource("Actions")); },
            "Error Locating Resource\nCould not locate bundle resource called Actions\nNo suggested "
            "recovery"},
        ErrorTextRow{
            "load",
            [] {
                return std::make_shared<ScriptError>(
                    ScriptError::couldNotLoadScript(QUrl::fromLocalFile("/x/A.scpt"), {}));
            },
            "Error Loading Script\nThe script A.scpt could not be loaded: {}\nNo suggested recovery"},
        ErrorTextRow{"compile",
                     [] { return std::make_shared<ScriptError>(ScriptError::couldNotCompileSource("tell")); },
                     "The AppleScript source could not be compiled\nThe AppleScript source could not be "
                     "compiled\nNo suggested recovery"},
        ErrorTextRow{
            "execution",
            [] { return std::make_shared<ScriptError>(ScriptError::executionError("Bad", 1, "src")); },
            "Bad\nThe script returned an error\nNo suggested recovery"},
        ErrorTextRow{"executeWithArgs",
                     [] {
                         return std::make_shared<ScriptError>(ScriptError::couldNotExecute(
                             QString("h"),
                             {AppleEventDescriptor::int32(1), AppleEventDescriptor::booleanConstant(false)},
                             "s", "m", std::nullopt));
                     },
                     "m\nError Executing handler 'h' with ['long'(1), 'fals']\nNo suggested recovery"},
        ErrorTextRow{
            "nil", [] { return std::make_shared<ResultError>(ResultError::resultWasNil("h")); },
            "AppleScript Handler 'h' returned nil\nNo failure reason specified\nNo suggested recovery"},
        ErrorTextRow{"plain", [] { return std::make_shared<Platform::Error>(); },
                     "No error description given\nNo failure reason specified\nNo suggested recovery"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
