/*
 * Pins the exact AppleScript text that CaptureOne::CaptureOne composes and hands to the fake
 * script host as whole scripts. InlineScripts fakes an installed application bundle whose
 * Info.plist carries a chosen build version. From 16.6 on, writes sit inside an "edit all selected
 * variants" branch; for earlier versions, or when the application isn't running, selected variants
 * are written directly. The other tests fix the text for reads, stepping, cycling, next-capture
 * settings, selected-variant edits and the makeAdjustments handler. They also cover how compile
 * and run failures surface as ScriptError, and how script lines sort by Unicode scalar.
 */
#include "CaptureOneFixture.h"
#include "capture_one/capture_one/InlineScripts.h"
#include "capture_one/corvane/ResultError.h"
#include "capture_one/corvane/ScriptError.h"
#include "platform/log/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

namespace {

using CaptureOne::AdjustmentTexts;
using CaptureOne::AdjustmentValues;
using CaptureOne::CaptureOneAdjustment;
using Corvane::AppleEventDescriptor;
using Platform::fourCharCode;

// A Capture One of a given version: a bundle whose information dictionary names it.
class InlineScripts : public CaptureOneFixture {
protected:
    // Writes a minimal Info.plist holding the version into a bundle under dir, then registers that
    // bundle as the only known application. Each call builds a new bundle path and replaces the
    // whole list, so calling it again mid-test (16.5, then 16.6) switches the version seen by
    // later scripts.
    void runVersion(const QString& version) {
        const QString path = dir.filePath("Capture One " + version + ".app");
        QDir().mkpath(path + "/Contents");
        QFile info(path + "/Contents/Info.plist");
        EXPECT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>PhaseOneBuildProductVersion</key><string>" +
                   version.toUtf8() + "</string></dict></plist>");
        info.close();
        applications->setApplications(
            {{QString("com.captureone.captureone16"), QUrl::fromLocalFile(path), 9, "Capture One"}});
    }

    // The size check reports extra or missing compiles. value(0) returns an empty QString when
    // nothing was compiled, so that case shows as a failed comparison instead of an out-of-range
    // access.
    QString onlySource() const {
        const QStringList sources = host->compiledSources();
        EXPECT_EQ(sources.size(), 1);
        return sources.value(0);
    }

    // Removed with the fixture, so every test starts with no leftover bundles.
    QTemporaryDir dir;
};

// The golden text for older versions: set on every selected variant without a branch, then read
// back from the primary variant. Tabs, newlines and the blank line are compared exactly.
const QString setBefore16_6 = "with timeout of 0.1 seconds\n"
                              "\ttell application \"Capture One\"\n"
                              "\t\tset exposure of adjustments of variants whose selected is true to 0.5\n"
                              "\n"
                              "\t\treturn exposure of adjustments of primary variant\n"
                              "\tend tell\n"
                              "end timeout";

// Writes to all selected variants only when "edit all selected variants" is on, and otherwise only
// to the primary variant. Its return line has one tab, against two in setBefore16_6; the
// comparison is exact, so that indentation is pinned too.
const QString setFrom16_6 = "with timeout of 0.1 seconds\n"
                            "\ttell application \"Capture One\"\n"
                            "\t\tif edit all selected variants then\n"
                            "\t\t\tset exposure of adjustments of variants whose selected is true to 0.5\n"
                            "\t\telse\n"
                            "\t\t\tset exposure of adjustments of primary variant to 0.5\n"
                            "\t\tend if\n"
                            "\n"
                            "\treturn exposure of adjustments of primary variant\n"
                            "\tend tell\n"
                            "end timeout";

// Points at one of the two shared golden texts rather than holding its own copy.
struct VersionRow {
    const char* version;
    const QString* expected;
};

// Names the case where the test log shows its parameter.
void PrintTo(const VersionRow& row, std::ostream* out) {
    *out << row.version;
}

class SetAdjustmentByVersion : public InlineScripts, public ::testing::WithParamInterface<VersionRow> {};

// The answered 0.5 is what setAdjustment returns, and the compiled source must match the row's
// golden text exactly.
TEST_P(SetAdjustmentByVersion, GoldenText) {
    runVersion(GetParam().version);
    host->answerScript(AppleEventDescriptor::real(0.5));
    CaptureOne::CaptureOne object;
    EXPECT_EQ(object.setAdjustment(CaptureOneAdjustment::exposure, 0.5), 0.5);
    EXPECT_EQ(onlySource(), *GetParam().expected);
    // Run as a whole script, never as a handler event.
    ASSERT_EQ(host->calls().size(), 1u);
    EXPECT_FALSE(host->calls().front().event);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SetAdjustmentByVersion,
    ::testing::Values(VersionRow{"16.5", &setBefore16_6}, VersionRow{"16.5.9", &setBefore16_6},
                      VersionRow{"16.6", &setFrom16_6}, VersionRow{"16.6.0", &setFrom16_6},
                      VersionRow{"17.0", &setFrom16_6}, VersionRow{"23.1", &setFrom16_6}));

// With the application reported not running, the older unbranched form is used even though no
// bundle or version is set up.
TEST_F(InlineScripts, NotRunningUsesTheOlderFormForScriptsThatRunRegardless) {
    setRunning(false);
    host->answerScript(AppleEventDescriptor::real(0.5));
    CaptureOne::CaptureOne object;
    object.setAdjustment(CaptureOneAdjustment::exposure, 0.5);
    EXPECT_EQ(onlySource(), setBefore16_6);
}

// A read composes only a return of the property from the primary variant, with no set line.
TEST_F(InlineScripts, ReadScript) {
    host->answerScript(AppleEventDescriptor::string("sRGB"));
    CaptureOne::CaptureOne object;
    EXPECT_EQ(object.adjustmentValue<QString>(CaptureOneAdjustment::colorProfile), "sRGB");
    EXPECT_EQ(onlySource(), "with timeout of 0.1 seconds\n"
                            "\ttell application \"Capture One\"\n"
                            "\t\treturn color profile of adjustments of primary variant\n"
                            "\tend tell\n"
                            "end timeout");
}

// No script answer is registered, so the unreadable result becomes ResultError resultWasNil. The
// error carries an empty method name because no handler was called.
TEST_F(InlineScripts, UnreadableAnswerIsResultWasNil) {
    CaptureOne::CaptureOne object;
    const auto error =
        caught<Corvane::ResultError>([&] { object.adjustmentValue<double>(CaptureOneAdjustment::tint); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Corvane::ResultError::Kind::resultWasNil);
    EXPECT_EQ(error->method(), "");
}

// The step is added, the result is clamped to the range given by the last two arguments (0 to 5),
// written back and returned. A negative step appears literally as "+ -1". The branched form's
// inner lines use one tab and a leading space, and this exact text is pinned. The returned 3 comes
// from the registered answer, not from the arithmetic.
TEST_F(InlineScripts, SteppingScriptBothForms) {
    host->answerScript(AppleEventDescriptor::int32(3));
    runVersion("16.5");
    CaptureOne::CaptureOne object;
    EXPECT_EQ(object.incrementAdjustment<qint64>(CaptureOneAdjustment::rating, 1, 0, 5), 3);
    runVersion("16.6");
    object.incrementAdjustment<qint64>(CaptureOneAdjustment::rating, -1, 0, 5);
    const QStringList sources = host->compiledSources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0], "with timeout of 0.1 seconds\n"
                          "\ttell application \"Capture One\"\n"
                          "\t\tset newValue to (rating of primary variant) + 1\n"
                          "\t\tif newValue > 5 then\n"
                          "\t\t\tset newValue to 5\n"
                          "\t\telse if newValue < 0 then\n"
                          "\t\t\tset newValue to 0\n"
                          "\t\tend if\n"
                          "\t\tset rating of variants whose selected is true to newValue\n"
                          "\t\treturn newValue\n"
                          "\tend tell\n"
                          "end timeout");
    EXPECT_EQ(sources[1], "with timeout of 0.1 seconds\n"
                          "\ttell application \"Capture One\"\n"
                          "\t\tset newValue to (rating of primary variant) + -1\n"
                          "\t\tif newValue > 5 then\n"
                          "\t\t\tset newValue to 5\n"
                          "\t\telse if newValue < 0 then\n"
                          "\t\t\tset newValue to 0\n"
                          "\t\tend if\n"
                          "\t\tif edit all selected variants then\n"
                          "\tset rating of variants whose selected is true to newValue\n"
                          " else\n"
                          "\tset rating of primary variant to newValue\n"
                          " end if\n"
                          "\t\treturn newValue\n"
                          "\tend tell\n"
                          "end timeout");
}

// The step is added and the result taken mod the limit, so 270 + 90 gives 360 mod 360 = 0. In the
// branched form, "else" and "end if" have no leading space, unlike the stepping script above.
TEST_F(InlineScripts, CyclingScriptBothForms) {
    host->answerScript(AppleEventDescriptor::int32(90));
    runVersion("16.5");
    CaptureOne::CaptureOne object;
    object.cycleAdjustment<qint64>(CaptureOneAdjustment::rotation, 90, 360);
    runVersion("16.6");
    object.cycleAdjustment<qint64>(CaptureOneAdjustment::rotation, 90, 360);
    const QStringList sources = host->compiledSources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0], "with timeout of 0.1 seconds\n"
                          "\ttell application \"Capture One\"\n"
                          "\t\tset newValue to (rotation of adjustments of primary variant) + 90\n"
                          "\t\tset newValue to newValue mod 360\n"
                          "\t\tset rotation of adjustments of variants whose selected is true to newValue\n"
                          "\t\treturn newValue\n"
                          "\tend tell\n"
                          "end timeout");
    EXPECT_EQ(sources[1], "with timeout of 0.1 seconds\n"
                          "\ttell application \"Capture One\"\n"
                          "\t\tset newValue to (rotation of adjustments of primary variant) + 90\n"
                          "\t\tset newValue to newValue mod 360\n"
                          "\t\tif edit all selected variants then\n"
                          "\tset rotation of adjustments of variants whose selected is true to newValue\n"
                          "else\n"
                          "\tset rotation of adjustments of primary variant to newValue\n"
                          "end if\n"
                          "\t\treturn newValue\n"
                          "\tend tell\n"
                          "end timeout");
}

// Both calls go through the set-and-read-back path, giving two sources in call order.
// ColorTag::yellow is written as 3, and the color tag script reads back from the primary variant.
TEST_F(InlineScripts, RatingAndColorTag) {
    setRunning(true);
    host->answerScript(AppleEventDescriptor::int32(3));
    CaptureOne::CaptureOne object;
    object.setColorTag(CaptureOne::ColorTag::yellow);
    object.setRating(4);
    const QStringList sources = host->compiledSources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0], "with timeout of 0.1 seconds\n"
                          "\ttell application \"Capture One\"\n"
                          "\t\tset color tag of variants whose selected is true to 3\n"
                          "\n"
                          "\t\treturn color tag of primary variant\n"
                          "\tend tell\n"
                          "end timeout");
    EXPECT_TRUE(sources[1].contains("\t\tset rating of variants whose selected is true to 4\n"));
}

// Each of the three calls throws CaptureOneError before composing anything, so no source ever
// reaches the host.
TEST_F(InlineScripts, RatingAndColorTagRequireCaptureOne) {
    setRunning(false);
    CaptureOne::CaptureOne object;
    EXPECT_TRUE(caught<CaptureOne::CaptureOneError>([&] { object.setRating(2); }));
    EXPECT_TRUE(caught<CaptureOne::CaptureOneError>([&] { object.setColorTag(CaptureOne::ColorTag::red); }));
    EXPECT_TRUE(caught<CaptureOne::CaptureOneError>([&] {
        object.setAdjustmentOfSelectedVariants({{CaptureOneAdjustment::exposure, "1"}}, true, false);
    }));
    EXPECT_TRUE(host->compiledSources().empty());
}

// Lines are sorted by their text, not by table order: tint is given first but the exposure line
// comes first. Text values are quoted and integers bare. Only the first line carries the tab
// because the lines are joined by plain newlines after one leading tab.
TEST_F(InlineScripts, NextCaptureLinesSortedWhateverTheTable) {
    CaptureOne::CaptureOne object;
    object.setNextCaptureAdjustments(
        {{CaptureOneAdjustment::tint, qint64(-2)}, {CaptureOneAdjustment::exposure, QString("0.7")}});
    EXPECT_EQ(onlySource(), "use application \"Capture One\"\n"
                            "tell current document\n"
                            "\tset exposure of adjustments of next capture settings to \"0.7\"\n"
                            "set tint of adjustments of next capture settings to -2\n"
                            "end tell");
}

// An empty table still compiles a script, with a single tab line between the tell lines.
TEST_F(InlineScripts, NextCaptureEmptyTable) {
    CaptureOne::CaptureOne object;
    object.setNextCaptureAdjustments({});
    EXPECT_EQ(onlySource(), "use application \"Capture One\"\ntell current document\n\t\nend tell");
}

// Values are written by type: a QString quoted, a qint64 bare, a QStringList joined with commas
// into one quoted string, and an empty optional as "". The lines are sorted. The second variant
// reads each listed adjustment from the collection and puts a blank line after the use line, which
// the first does not.
TEST_F(InlineScripts, EverySelectedScripts) {
    CaptureOne::CaptureOne object;
    object.setAdjustmentsOfSelectedVariants(
        {{CaptureOneAdjustment::contactCity, QString("Zürich")},
         {CaptureOneAdjustment::rating, qint64(5)},
         {CaptureOneAdjustment::contentSubjectCodes, QStringList{"a", "b"}},
         {CaptureOneAdjustment::statusTitle, std::optional<QString>()}});

    // Answers pick with the integer 1 and everything else with "x", so one script shows both the
    // bare and the quoted form.
    struct Values : CaptureOne::AdjustmentCollection {
        CaptureOne::ScriptValue operator[](CaptureOneAdjustment adjustment) const override {
            return adjustment == CaptureOneAdjustment::pick ? CaptureOne::ScriptValue(qint64(1))
                                                            : CaptureOne::ScriptValue(QString("x"));
        }
    };
    object.setAdjustmentsOfSelectedVariants2({CaptureOneAdjustment::pick, CaptureOneAdjustment::contactEmail},
                                             Values());
    const QStringList sources = host->compiledSources();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0],
              QString::fromUtf8("use application \"Capture One\"\n"
                                "set contact city of every variant whose selected is true to \"Zürich\"\n"
                                "set content subject codes of every variant whose selected is true to "
                                "\"a,b\"\n"
                                "set rating of every variant whose selected is true to 5\n"
                                "set status title of every variant whose selected is true to \"\""));
    EXPECT_EQ(sources[1], "use application \"Capture One\"\n"
                          "\n"
                          "set contact email of every variant whose selected is true to \"x\"\n"
                          "set pick of every variant whose selected is true to 1");
}

// The primary and selected flags choose the script form; values pairs adjustments with
// already-formatted texts; expected is the exact script.
struct SelectedRow {
    const char* name;
    bool primary;
    bool selected;
    AdjustmentTexts values;
    QString expected;
};

// Names the case where the test log shows its parameter.
void PrintTo(const SelectedRow& row, std::ostream* out) {
    *out << row.name;
}

class SelectedVariants : public InlineScripts, public ::testing::WithParamInterface<SelectedRow> {};

// The created script must also appear in the log after its heading, and it must run as one script
// call, not an event.
TEST_P(SelectedVariants, GoldenText) {
    setRunning(true);
    CaptureOne::CaptureOne object;
    Platform::LogCapture log("photo.vantmere.Oarlight");
    object.setAdjustmentOfSelectedVariants(GetParam().values, GetParam().primary, GetParam().selected);
    EXPECT_EQ(onlySource(), GetParam().expected);
    EXPECT_TRUE(log.messages().contains("Created script to adjust variants\n\n" + GetParam().expected));
    ASSERT_EQ(host->calls().size(), 1u);
    EXPECT_FALSE(host->calls().front().event);
}

// With neither flag, a loop over selected variants adds numeric values and sets "true" directly.
// With primary, the same relative lines are guarded by a missing-value check on the primary
// variant. With selected, every line sets the value absolutely. Entries are sorted and joined by
// carriage returns, and these scripts say "second" where the others say "seconds".
INSTANTIATE_TEST_SUITE_P(
    Forms, SelectedVariants,
    ::testing::Values(
        SelectedRow{
            "repeatRelative",
            false,
            false,
            {{CaptureOneAdjustment::exposure, "0.3"}},
            "with timeout of 0.1 second\n"
            "\ttell application \"Capture One\"\n"
            "\t\trepeat with theVariant in (variants whose selected is true)\n"
            "\t\t\tset exposure of adjustments of theVariant to exposure of adjustments of theVariant + 0.3\n"
            "\t\tend repeat\n"
            "\tend tell\n"
            "end timeout"},
        SelectedRow{"repeatBlackAndWhiteAbsolute",
                    false,
                    false,
                    {{CaptureOneAdjustment::blackAndWhite, "true"}},
                    "with timeout of 0.1 second\n"
                    "\ttell application \"Capture One\"\n"
                    "\t\trepeat with theVariant in (variants whose selected is true)\n"
                    "\t\t\tset black and white of adjustments of theVariant to true\n"
                    "\t\tend repeat\n"
                    "\tend tell\n"
                    "end timeout"},
        SelectedRow{
            "primaryTwoEntriesJoinedByCarriageReturn",
            true,
            false,
            {{CaptureOneAdjustment::tint, "-4"}, {CaptureOneAdjustment::exposure, "1"}},
            "with timeout of 0.1 second\n"
            "\ttell application \"Capture One\"\n"
            "\t\tif primary variant is not missing value then\n"
            "\t\t\tset exposure of adjustments of primary variant to exposure of adjustments of primary "
            "variant + 1\r"
            "set tint of adjustments of primary variant to tint of adjustments of primary variant + -4\n"
            "\t\tend if\n"
            "\tend tell\n"
            "end timeout"},
        SelectedRow{"selectedAbsolute",
                    false,
                    true,
                    {{CaptureOneAdjustment::exposure, "0.3"}, {CaptureOneAdjustment::colorTag, "red"}},
                    "with timeout of 0.1 second\n"
                    "\ttell application \"Capture One\"\n"
                    "\t\tset color tag of every variant whose selected is true to red\r"
                    "set exposure of adjustments of every variant whose selected is true to 0.3\n"
                    "\tend tell\n"
                    "end timeout"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run failure becomes ScriptError executionError carrying the message, the number and the
// compiled source. A number that isn't numeric and a missing message give nullopt and the fixed
// "No error message given" text.
TEST_F(InlineScripts, SelectedVariantsRunErrorBecomesExecutionError) {
    setRunning(true);
    host->failScript({{Platform::AppleScriptErrorMessage, QString("Can't set exposure")},
                      {Platform::AppleScriptErrorNumber, -10006}});
    CaptureOne::CaptureOne object;
    const auto error = caught<Corvane::ScriptError>([&] {
        object.setAdjustmentOfSelectedVariants({{CaptureOneAdjustment::exposure, "1"}}, false, true);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Corvane::ScriptError::Kind::executionError);
    EXPECT_EQ(error->error(), "Can't set exposure");
    EXPECT_EQ(error->number(), -10006);
    EXPECT_EQ(error->source(), onlySource());

    host->failScript({{Platform::AppleScriptErrorNumber, QString("not a number")}});
    const auto bare = caught<Corvane::ScriptError>([&] {
        object.setAdjustmentOfSelectedVariants({{CaptureOneAdjustment::exposure, "1"}}, false, true);
    });
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->error(), "No error message given");
    EXPECT_EQ(bare->number(), std::nullopt);
}

// The script defines a makeAdjustments handler that loops over paths, with sorted lines: rating is
// set on the variant itself, saturation on its adjustments. One event then invokes the handler by
// name, with the path list wrapped in a one-element outer list; paths are sent as plain text with
// spaces and accents intact.
TEST_F(InlineScripts, MakeAdjustmentsScriptAndHandlerCall) {
    CaptureOne::CaptureOne object;
    const QUrl image = QUrl::fromLocalFile(QString::fromUtf8("/Volumes/Shoot/Capture/A 001 é.IIQ"));
    object.applyAdjustments({image},
                            {{CaptureOneAdjustment::saturation, "10"}, {CaptureOneAdjustment::rating, "3"}});
    EXPECT_EQ(onlySource(), "use application \"Capture One\"\n"
                            "\n"
                            "on makeAdjustments(thePaths)\n"
                            "repeat with thePath in thePaths\n"
                            "set rating of first variant of (every image whose path is thePath) to 3\n"
                            "set saturation of adjustments of first variant of (every image whose path is "
                            "thePath) to 10\n"
                            "end repeat\n"
                            "end makeAdjustments");
    const auto events = host->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].paramDescriptorForKeyword(fourCharCode("snam")),
              AppleEventDescriptor::string("makeAdjustments"));
    EXPECT_EQ(events[0].paramDescriptorForKeyword(fourCharCode("----")),
              Corvane::listDescriptor({Corvane::listDescriptor(
                  {AppleEventDescriptor::string(QString::fromUtf8("/Volumes/Shoot/Capture/A 001 é.IIQ"))})}));
}

// While unavailable is in scope, every compile fails. The error is couldNotCompileSource and
// carries the full composed source plus a fixed description.
TEST_F(InlineScripts, WithoutAScriptEngineCompilingFails) {
    Platform::ScopedScriptHost unavailable(std::make_shared<Platform::UnavailableScriptHost>());
    CaptureOne::CaptureOne object(QUrl::fromLocalFile("/nonexistent.scpt"));
    const auto error = caught<Corvane::ScriptError>([&] {
        object.setNextCaptureAdjustments({{CaptureOneAdjustment::tint, qint64(1)}});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Corvane::ScriptError::Kind::couldNotCompileSource);
    EXPECT_EQ(error->source(), "use application \"Capture One\"\n"
                               "tell current document\n"
                               "\tset tint of adjustments of next capture settings to 1\n"
                               "end tell");
    EXPECT_EQ(error->description(), "The AppleScript source could not be compiled");
}

// Sorting by raw UTF-16 units would instead put the emoji (first unit 0xD83D) before U+FFFD, and
// the decomposed "e" followed by U+0301 before "f".
TEST(InlineScriptText, SortOrderIsByScalarsAfterComposition) {
    // A decomposed "é" composes to U+00E9 and sorts after "f"; U+1F600 sorts after
    // U+FFFD although its first UTF-16 unit is smaller.
    const QString replacement(QChar(0xFFFD));
    const QString decomposed = QStringLiteral("e") + QChar(0x0301);
    const char32_t grin = 0x1F600;
    const QString emoji = QString::fromUcs4(&grin, 1);
    EXPECT_EQ(CaptureOne::sortedScriptLines({replacement, emoji, decomposed, "f"}),
              (QStringList{"f", decomposed, replacement, emoji}));
}

} // namespace
