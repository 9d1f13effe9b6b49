/*
 * Checks that each CaptureOne::CaptureOne operation sends the right handler call and decodes its
 * answer. Each HandlerCallRow pairs a lambda that invokes one method with the handler name and
 * argument descriptors expected in the outgoing event. Some rows also carry a flag and the
 * descriptor the fake host answers with. HandlerOperations hands every row to two shared
 * HandlerCallFixture checks, one with the application reported running and one without.
 * HandlerResults then registers specific answers with host->answer and checks how they are
 * decoded: split text, empty defaults, required answers, enum-only results, record keys, oversized
 * integers and passed-through script errors.
 */
#include "HandlerCallFixture.h"
#include "capture_one/corvane/DecodingError.h"
#include "capture_one/corvane/ResultError.h"

namespace {

using CaptureOne::CameraAction;
using CaptureOne::CameraAttribute;
using Corvane::AppleEventDescriptor;
using Platform::fourCharCode;

// Both are local file URLs, and imageB has a space and a non-ASCII letter. The applyKeywords row
// expects each one sent as plain text of its local path, not as an encoded URL.
const QUrl imageA = QUrl::fromLocalFile("/Volumes/Shoot/Capture/A_001.IIQ");
const QUrl imageB = QUrl::fromLocalFile(QString::fromUtf8("/Volumes/Shoot/Capture/É 002.IIQ"));

// The wrappers below only shorten the descriptor constructors so each row fits on a few lines.
// Each one returns a fresh descriptor.
AppleEventDescriptor text(const QString& value) {
    return AppleEventDescriptor::string(value);
}

AppleEventDescriptor list(const std::vector<AppleEventDescriptor>& items) {
    return Corvane::listDescriptor(items);
}

AppleEventDescriptor boolean(bool value) {
    return AppleEventDescriptor::boolean(value);
}

AppleEventDescriptor int32(std::int32_t value) {
    return AppleEventDescriptor::int32(value);
}

// The reference-to-array-of-5 parameter binds only to four-character string literals plus their
// terminator, so a code of the wrong length fails to compile rather than at run time.
AppleEventDescriptor enumCode(const char (&code)[5]) {
    return AppleEventDescriptor::enumCode(fourCharCode(code));
}

// Builds an empty record and stores the flat list under the user-record-fields key. Entries
// alternate key and value, so settingsRecord below holds four key/value pairs in eight items.
AppleEventDescriptor userRecord(const std::vector<AppleEventDescriptor>& fields) {
    AppleEventDescriptor record = AppleEventDescriptor::recordDescriptor();
    record.setParamDescriptor(list(fields), Platform::DescriptorCodes::userRecordFields);
    return record;
}

using HandlerRow = HandlerCallRow;

// Adds nothing to HandlerCallFixture. It only gives TEST_P and INSTANTIATE_TEST_SUITE_P a named
// suite that takes HandlerCallRow as its parameter.
class HandlerOperations : public HandlerCallFixture {};

// Both tests leave all checking to the fixture and differ only in the running state, so every row
// below is exercised twice.
TEST_P(HandlerOperations, EventShapeWhileRunning) {
    expectHandlerEventWhileRunning();
}

TEST_P(HandlerOperations, WithoutCaptureOne) {
    expectBehaviourWithoutCaptureOne();
}

// Shared by the cameraSettings row and CameraSettingsDecodedFromTheRecord. Its keys shutterSpeed,
// apertureValue, isoValue and ev decode in that order into CameraSettings{"1/125", "8", "100",
// "+0.3"}.
const AppleEventDescriptor settingsRecord =
    userRecord({text("shutterSpeed"), text("1/125"), text("apertureValue"), text("8"), text("isoValue"),
                text("100"), text("ev"), text("+0.3")});

// The last lambda names each test after its row, so row names must be unique and valid test
// identifiers. The rows pin these mappings: first/last variant go to selectVariant with
// true/false, all/none go to selectAllVariants with true/false, and other selection changes go to
// changeSelection with a code. A nullopt capture name or recipe is sent as missing value. For
// camera adjustments, reset goes to resetSetting with its value, while increment and decrement go
// to adjustSetting with the action word and drop the value. Orientation auto_ is sent as -1, and
// filter names are sent as one list argument.
INSTANTIATE_TEST_SUITE_P(
    AllOperations, HandlerOperations,
    ::testing::Values(
        HandlerRow{"currentDocument",
                   [](auto& c) { c.currentDocument(); },
                   "currentDocument",
                   {},
                   true,
                   text("Session")},
        HandlerRow{"editAllVariants",
                   [](auto& c) { c.editAllVariants(); },
                   "editAllVariants",
                   {},
                   true,
                   boolean(true)},
        HandlerRow{"toggleEditSelected",
                   [](auto& c) { c.toggleEditSelected(); },
                   "toggleEditSelected",
                   {},
                   true,
                   boolean(false)},
        HandlerRow{"changeSelectionFirst",
                   [](auto& c) { c.changeSelection(CaptureOne::SelectionChange::firstVariant); },
                   "selectVariant",
                   {boolean(true)}},
        HandlerRow{"changeSelectionLast",
                   [](auto& c) { c.changeSelection(CaptureOne::SelectionChange::lastVariant); },
                   "selectVariant",
                   {boolean(false)}},
        HandlerRow{"changeSelectionAll",
                   [](auto& c) { c.changeSelection(CaptureOne::SelectionChange::allVariants); },
                   "selectAllVariants",
                   {boolean(true)}},
        HandlerRow{"changeSelectionNone",
                   [](auto& c) { c.changeSelection(CaptureOne::SelectionChange::none); },
                   "selectAllVariants",
                   {boolean(false)}},
        HandlerRow{"changeSelectionPreviousCollection",
                   [](auto& c) { c.changeSelection(CaptureOne::SelectionChange::previousCollection); },
                   "changeSelection",
                   {enumCode("SPCo")}},
        HandlerRow{"changeSelectionNextVariant",
                   [](auto& c) { c.changeSelection(CaptureOne::SelectionChange::nextVariant); },
                   "changeSelection",
                   {enumCode("SNVa")}},
        HandlerRow{"scrollImages", [](auto& c) { c.scrollImages(true); }, "scrollImages", {boolean(true)}},
        HandlerRow{"captureImage", [](auto& c) { c.captureImage(false); }, "captureImage", {boolean(false)}},
        HandlerRow{"toggleCompare", [](auto& c) { c.toggleCompare(); }, "toggleCompare", {}},
        HandlerRow{"adjustFocus", [](auto& c) { c.adjustFocus(-3); }, "adjustFocus", {int32(-3)}},
        HandlerRow{"liveView",
                   [](auto& c) { c.liveView(true); },
                   "liveView",
                   {boolean(true)},
                   true,
                   enumCode("CLon")},
        HandlerRow{"toggleLiveView",
                   [](auto& c) { c.toggleLiveView(); },
                   "toggleLiveView",
                   {},
                   true,
                   enumCode("CLpa")},
        HandlerRow{"liveViewStatus",
                   [](auto& c) { c.liveViewStatus(); },
                   "liveViewStatus",
                   {},
                   true,
                   enumCode("CLof")},
        HandlerRow{"listImages",
                   [](auto& c) { c.listImages(true, false); },
                   "listImages",
                   {boolean(true), boolean(false)}},
        HandlerRow{"listVariants", [](auto& c) { c.listVariants(true); }, "listVariants", {boolean(true)}},
        HandlerRow{
            "setOverlay", [](auto& c) { c.setOverlay("Grid \"A\""); }, "setOverlay", {text("Grid \"A\"")}},
        HandlerRow{"toggleOverlay", [](auto& c) { c.toggleOverlay(); }, "toggleOverlay", {}},
        HandlerRow{"toggleGrid", [](auto& c) { c.toggleGrid(); }, "toggleGrid", {}},
        HandlerRow{"toggleGuides", [](auto& c) { c.toggleGuides(); }, "toggleGuides", {}},
        HandlerRow{"selectImages", [](auto& c) { c.selectImages(4); }, "selectImages", {int32(4)}},
        HandlerRow{"selectPrimaryOnly", [](auto& c) { c.selectPrimaryOnly(); }, "selectPrimaryOnly", {}},
        HandlerRow{"getCaptureName",
                   [](auto& c) { c.getCaptureName(); },
                   "getCaptureName",
                   {},
                   true,
                   list({text("[Name]_[Counter]"), text("Look")})},
        HandlerRow{"setCaptureNameBoth",
                   [](auto& c) { c.setCaptureName({QString("[Name]"), QString("Look")}); },
                   "setCaptureName",
                   {text("[Name]"), text("Look")}},
        HandlerRow{"setCaptureNameOnlyName",
                   [](auto& c) { c.setCaptureName({std::nullopt, QString("Look")}); },
                   "setCaptureName",
                   {Corvane::missingValue(), text("Look")}},
        HandlerRow{
            "setCaptureCounter", [](auto& c) { c.setCaptureCounter(12); }, "setCaptureCounter", {int32(12)}},
        HandlerRow{"resumeCaptureCounter",
                   [](auto& c) { c.resumeCaptureCounter(true); },
                   "resumeCaptureCounter",
                   {boolean(true)}},
        HandlerRow{"listStyles", [](auto& c) { c.listStyles(); }, "listStyles", {}},
        HandlerRow{"setCaptureStylesTwo",
                   [](auto& c) { c.setCaptureStyles({"Warm", "Film"}); },
                   "setCaptureStyles",
                   {text("Warm"), text("Film")}},
        HandlerRow{"listProcessRecipes", [](auto& c) { c.listProcessRecipes(); }, "listProcessRecipes", {}},
        HandlerRow{"processVariantsWithRecipe",
                   [](auto& c) { c.processVariants(QString("JPEG")); },
                   "processVariants",
                   {text("JPEG")}},
        HandlerRow{"processVariantsWithoutRecipe",
                   [](auto& c) { c.processVariants(std::nullopt); },
                   "processVariants",
                   {Corvane::missingValue()}},
        HandlerRow{"cameraAvailable",
                   [](auto& c) { c.cameraAvailable(); },
                   "cameraAvailable",
                   {},
                   true,
                   boolean(true)},
        HandlerRow{"availableCameraValues",
                   [](auto& c) { c.availableCameraValues(CameraAttribute::shutterSpeed); },
                   "availableCameraValues",
                   {text("Shutter Speed")}},
        HandlerRow{"adjustCameraReset",
                   [](auto& c) { c.adjustCamera(CameraAttribute::iso, CameraAction::reset, "auto"); },
                   "resetSetting",
                   {text("ISO"), text("auto")}},
        HandlerRow{"adjustCameraIncrementSetting",
                   [](auto& c) { c.adjustCamera(CameraAttribute::aperture, {CameraAction::increment, "8"}); },
                   "adjustSetting",
                   {text("Aperture"), text("increment")}},
        HandlerRow{
            "adjustCameraDecrement",
            [](auto&
                   c) { c.adjustCamera(CameraAttribute::exposureCompensation, CameraAction::decrement, ""); },
            "adjustSetting",
            {text("Exposure Compensation"), text("decrement")}},
        HandlerRow{"incrementSetting",
                   [](auto& c) { c.incrementSetting(CameraAttribute::iso); },
                   "adjustSetting",
                   {text("ISO"), text("increment")}},
        HandlerRow{"decrementSetting",
                   [](auto& c) { c.decrementSetting(CameraAttribute::iso); },
                   "adjustSetting",
                   {text("ISO"), text("decrement")}},
        HandlerRow{"resetSetting",
                   [](auto& c) { c.resetSetting(CameraAttribute::aperture, "5.6"); },
                   "resetSetting",
                   {text("Aperture"), text("5.6")}},
        HandlerRow{"valueOfSetting",
                   [](auto& c) { c.valueOfSetting(CameraAttribute::shutterSpeed); },
                   "valueOfSetting",
                   {text("Shutter Speed")},
                   true,
                   text("1/125")},
        HandlerRow{"cameraSettings",
                   [](auto& c) { c.cameraSettings(); },
                   "cameraSettings",
                   {},
                   true,
                   settingsRecord},
        HandlerRow{"setCaptureOrientation",
                   [](auto& c) { c.setCaptureOrientation(CaptureOne::CaptureOrientation::degree270); },
                   "setCaptureOrientation",
                   {int32(270)}},
        HandlerRow{"setCaptureOrientationAuto",
                   [](auto& c) { c.setCaptureOrientation(CaptureOne::CaptureOrientation::auto_); },
                   "setCaptureOrientation",
                   {int32(-1)}},
        HandlerRow{"moveCaptureFolder",
                   [](auto& c) { c.moveCaptureFolder(true); },
                   "moveCaptureFolder",
                   {boolean(true)}},
        HandlerRow{"batchRename",
                   [](auto& c) { c.batchRename(CaptureOne::RenameOption::captureCounter); },
                   "batchRename",
                   {text("capture")}},
        HandlerRow{"renameImages",
                   [](auto& c) { c.renameImages("Look", true, false); },
                   "renameImages",
                   {text("Look"), boolean(true), boolean(false)}},
        HandlerRow{"renameImage",
                   [](auto& c) { c.renameImage("A_001", "B_001"); },
                   "renameImage",
                   {text("A_001"), text("B_001")}},
        HandlerRow{"resetCrop", [](auto& c) { c.resetCrop(); }, "resetCrop", {}},
        HandlerRow{"flipCrop", [](auto& c) { c.flipCrop(); }, "flipCrop", {}},
        HandlerRow{"cropToOverlay", [](auto& c) { c.cropToOverlay(true); }, "cropToOverlay", {boolean(true)}},
        HandlerRow{"cropToRatio",
                   [](auto& c) { c.cropToRatio(1.5); },
                   "cropToRatio",
                   {AppleEventDescriptor::real(1.5)}},
        HandlerRow{"toggleSortOrder", [](auto& c) { c.toggleSortOrder(); }, "toggleSortOrder", {}},
        HandlerRow{"sortCollection",
                   [](auto& c) { c.sortCollection(CaptureOne::CollectionSortOrder::ISO, true); },
                   "sortCollection",
                   {enumCode("CEis"), boolean(true)}},
        HandlerRow{"readFilters", [](auto& c) { c.readFilters(); }, "readFilters", {}},
        HandlerRow{"setFiltersTwo",
                   [](auto& c) { c.setFilters({"5 stars", "red"}); },
                   "setFilters",
                   {list({text("5 stars"), text("red")})}},
        HandlerRow{"toggleFilters",
                   [](auto& c) { c.toggleFilters({"red"}); },
                   "toggleFilters",
                   {list({text("red")})}},
        HandlerRow{
            "toggleStarRating", [](auto& c) { c.toggleStarRating(3); }, "toggleStarRating", {int32(3)}},
        HandlerRow{"incrementStarRating",
                   [](auto& c) { c.incrementStarRating(true); },
                   "incrementStarRating",
                   {boolean(true)}},
        HandlerRow{"decrementStarRating",
                   [](auto& c) { c.decrementStarRating(false); },
                   "decrementStarRating",
                   {boolean(false)}},
        HandlerRow{"toggleColorTag",
                   [](auto& c) { c.toggleColorTag(CaptureOne::ColorTag::red); },
                   "toggleColorTag",
                   {int32(1)}},
        HandlerRow{"rotateImage",
                   [](auto& c) { c.rotateImage(true, true); },
                   "rotateImage",
                   {boolean(true), boolean(true)}},
        HandlerRow{"setClientViewMode",
                   [](auto& c) { c.setClientViewMode("iPad", CaptureOne::ClientViewerMode::pin); },
                   "setClientViewMode",
                   {text("iPad"), enumCode("CVpi")}},
        HandlerRow{"setAllClientViewModes",
                   [](auto& c) { c.setAllClientViewModes(CaptureOne::ClientViewerMode::lastCapture, false); },
                   "setAllClientViewModes",
                   {enumCode("CVca"), boolean(false)}},
        HandlerRow{"toggleSuffix",
                   [](auto& c) { c.toggleSuffix("_v2", true); },
                   "toggleSuffix",
                   {text("_v2"), boolean(true)}},
        HandlerRow{"applyKeywords",
                   [](auto& c) { c.applyKeywords({"red", "look"}, {imageA, imageB}); },
                   "applyKeywords",
                   {list({text("red"), text("look")}),
                    list({text("/Volumes/Shoot/Capture/A_001.IIQ"),
                          text(QString::fromUtf8("/Volumes/Shoot/Capture/É 002.IIQ"))})},
                   false},
        HandlerRow{"resetWhiteBalance",
                   [](auto& c) { c.resetWhiteBalance(); },
                   "resetWhiteBalance",
                   {},
                   true,
                   AppleEventDescriptor::real(5200)}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses CaptureOneFixture directly so each test can register its own answers with host->answer.
class HandlerResults : public CaptureOneFixture {
protected:
    // The base SetUp must run first; the application is then reported running so calls reach the
    // fake host instead of failing early.
    void SetUp() override {
        CaptureOneFixture::SetUp();
        setRunning(true);
    }
};

// The answer text is split at '|' and empty pieces are dropped. For example, "1/125|1/250||1/500|"
// yields three values, because the double bar and the trailing bar only produce empties. A null
// answer or a non-text answer gives an empty list rather than an error.
TEST_F(HandlerResults, AvailableCameraValuesSplitAtBars) {
    host->answer("availableCameraValues", text("1/125|1/250||1/500|"));
    CaptureOne::CaptureOne object;
    EXPECT_EQ(object.availableCameraValues(CameraAttribute::shutterSpeed),
              (QStringList{"1/125", "1/250", "1/500"}));
    // A later host->answer for the same handler replaces the earlier one, so one object can be
    // checked against several answers in turn.
    host->answer("availableCameraValues", AppleEventDescriptor::nullDescriptor());
    EXPECT_TRUE(object.availableCameraValues(CameraAttribute::shutterSpeed).isEmpty());
    host->answer("availableCameraValues", int32(5));
    EXPECT_TRUE(object.availableCameraValues(CameraAttribute::shutterSpeed).isEmpty());
}

// List-returning calls never throw on a missing answer. A missing value, or no registered answer
// at all (listProcessRecipes, listImages), gives an empty list. A list of texts keeps its order.
TEST_F(HandlerResults, ListsDefaultToEmpty) {
    CaptureOne::CaptureOne object;
    host->answer("listStyles", Corvane::missingValue());
    EXPECT_TRUE(object.listStyles().isEmpty());
    host->answer("readFilters", list({text("red"), text("5 stars")}));
    EXPECT_EQ(object.readFilters(), (QStringList{"red", "5 stars"}));
    EXPECT_TRUE(object.listProcessRecipes().isEmpty());
    EXPECT_TRUE(object.listImages(false, false).isEmpty());
}

// Only the live-view enum codes decode. A text answer throws ResultError of kind unexpectedType,
// even when the word reads like a status.
TEST_F(HandlerResults, LiveViewStatusOnlyFromItsCodes) {
    CaptureOne::CaptureOne object;
    host->answer("liveViewStatus", enumCode("CLpa"));
    EXPECT_EQ(object.liveViewStatus(), CaptureOne::LiveViewStatus::paused);
    host->answer("liveViewStatus", text("running"));
    const auto error = caught<Corvane::ResultError>([&] { object.liveViewStatus(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Corvane::ResultError::Kind::unexpectedType);
}

// An int32 answer is accepted where a real is returned: 5000 becomes 5000.0. currentDocument and
// cameraAvailable have no registered answer here and throw ResultError, unlike the list calls that
// fall back to empty.
TEST_F(HandlerResults, RequiredAnswers) {
    CaptureOne::CaptureOne object;
    host->answer("resetWhiteBalance", int32(5000));
    EXPECT_EQ(object.resetWhiteBalance(), 5000.0);
    EXPECT_TRUE(caught<Corvane::ResultError>([&] { object.currentDocument(); }));
    EXPECT_TRUE(caught<Corvane::ResultError>([&] { object.cameraAvailable(); }));
}

// At least two texts are needed. The first two become the template and the style, and a third is
// ignored. A one-item list gives nullopt rather than an error, and setCaptureName with a null
// answer also returns nullopt.
TEST_F(HandlerResults, CaptureNamingFromTheAnswerOrNone) {
    CaptureOne::CaptureOne object;
    host->answer("getCaptureName", list({text("[Name]_[Counter]"), text("Look"), text("ignored")}));
    EXPECT_EQ(object.getCaptureName(), (CaptureOne::CaptureNaming{"[Name]_[Counter]", "Look"}));
    host->answer("getCaptureName", list({text("[Name]")}));
    EXPECT_EQ(object.getCaptureName(), std::nullopt);
    host->answer("setCaptureName", AppleEventDescriptor::nullDescriptor());
    EXPECT_EQ(object.setCaptureName({}), std::nullopt);
}

// Record keys must match exactly. The second record spells "aperture" where "apertureValue" is
// expected, so decoding throws DecodingError keyNotFound instead of leaving that field empty.
TEST_F(HandlerResults, CameraSettingsDecodedFromTheRecord) {
    CaptureOne::CaptureOne object;
    host->answer("cameraSettings", settingsRecord);
    EXPECT_EQ(object.cameraSettings(), (CaptureOne::CameraSettings{"1/125", "8", "100", "+0.3"}));

    host->answer("cameraSettings",
                 userRecord({text("shutterSpeed"), text("1/125"), text("aperture"), text("8"),
                             text("isoValue"), text("100"), text("ev"), text("0")}));
    const auto error = caught<Corvane::DecodingError>([&] { object.cameraSettings(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Corvane::DecodingError::Kind::keyNotFound);
}

// 1 << 40 is far beyond the int32 range of the handler argument. The call throws while building
// the event, so nothing reaches the host and its event list stays empty.
TEST_F(HandlerResults, WholeNumbersBeyond32BitsAreNotSent) {
    CaptureOne::CaptureOne object;
    EXPECT_ANY_THROW(object.setCaptureCounter(qint64(1) << 40));
    EXPECT_TRUE(host->events().empty());
}

// A handler failure reported with a message and number becomes ScriptError of kind
// couldNotExecute, with the original number kept unchanged.
TEST_F(HandlerResults, ScriptErrorsPassThrough) {
    CaptureOne::CaptureOne object;
    host->fail("toggleGrid", {{Platform::AppleScriptErrorMessage, QString("Capture One got an error")},
                              {Platform::AppleScriptErrorNumber, -1708}});
    const auto error = caught<Corvane::ScriptError>([&] { object.toggleGrid(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Corvane::ScriptError::Kind::couldNotExecute);
    EXPECT_EQ(error->number(), -1708);
}

} // namespace
