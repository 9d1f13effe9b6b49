/*
 * Checks the CaptureOne class's scripted operations against the recording host. A parameterised
 * suite runs each operation through the shared handler-call fixture, which compares the handler
 * name and argument descriptors sent while running and checks the behaviour without a running
 * application. A second fixture, always running, gives single handlers canned answers to check how
 * results are converted, combined by validate, and reported as errors. Further tests show that
 * records read from lists name a process-wide, changeable descriptor type in their errors, and
 * that folderPath decodes file URLs.
 */
#include "HandlerCallFixture.h"
#include "capture_one/corvane/HandlerCalls.h"
#include "capture_one/corvane/ResultError.h"
#include "capture_one/corvane/ScriptError.h"

#include <atomic>
#include <functional>

namespace {

using Corvane::AppleEventDescriptor;
using Platform::fourCharCode;

// The path includes spaces and a non-ASCII letter, so the argument checks show whether paths
// travel decoded or percent-encoded.
const QUrl shotFolder = QUrl::fromLocalFile(QString::fromUtf8("/Volumes/Shoot/Capture/Look 1 é"));
const QUrl otherFolder = QUrl::fromLocalFile("/Volumes/Shoot/Capture/Look 2");
const QUrl thirdFolder = QUrl::fromLocalFile("/Volumes/Shoot/Capture/Look 3");

// Short helpers that keep the expected-argument tables readable.
AppleEventDescriptor text(const QString& value) {
    return AppleEventDescriptor::string(value);
}

AppleEventDescriptor list(const std::vector<AppleEventDescriptor>& items) {
    return Corvane::listDescriptor(items);
}

using OperationRow = HandlerCallRow;

class Operations : public HandlerCallFixture {};

// Beyond the event's shape, the host must have loaded exactly the fixture's script and nothing
// else.
TEST_P(Operations, EventShapeWhileRunning) {
    expectHandlerEventWhileRunning();
    EXPECT_EQ(host->loadedScripts(), std::vector<QUrl>{scriptURL});
}

TEST_P(Operations, WithoutCaptureOne) {
    expectBehaviourWithoutCaptureOne();
}

// A five-element answer: name, kind code, folder URL, rules text and variant count.
// CollectionAndFolderInformation expects it to read as album "Shots" with 3 variants.
const AppleEventDescriptor collectionList =
    Corvane::listDescriptor({text("Shots"), text("CCal"), AppleEventDescriptor::fileURL(shotFolder),
                             text("rule"), AppleEventDescriptor::int32(3)});

// Row names become test names. The path form of setCaptureFolder sends text while the URL form
// sends a file URL. selectVariant sends the folder first as a decoded path and the name second,
// the reverse of its parameter order. A name holding a quote and command text arrives as one
// unchanged list item.
INSTANTIATE_TEST_SUITE_P(
    AllOperations, Operations,
    ::testing::Values(
        OperationRow{
            "setCaptureFolderPath",
            [](auto& c) { c.setCaptureFolder(QString::fromUtf8("/Volumes/Shoot/Capture/Look 1 é")); },
            "setCaptureFolder",
            {text(QString::fromUtf8("/Volumes/Shoot/Capture/Look 1 é"))},
            true,
            text("ok")},
        OperationRow{"setCaptureFolderURL",
                     [](auto& c) { c.setCaptureFolder(shotFolder); },
                     "setCaptureFolder",
                     {AppleEventDescriptor::fileURL(shotFolder)},
                     true,
                     text("ok")},
        OperationRow{"setCaptureToCurrentFolder",
                     [](auto& c) { c.setCaptureToCurrentFolder(); },
                     "setCaptureToCurrentFolder",
                     {},
                     true},
        OperationRow{"getCaptureFolderName",
                     [](auto& c) { c.getCaptureFolderName(); },
                     "getCaptureFolderName",
                     {},
                     true,
                     text("Capture")},
        OperationRow{"getCaptureFolder",
                     [](auto& c) { c.getCaptureFolder(); },
                     "getCaptureFolder",
                     {},
                     true,
                     AppleEventDescriptor::fileURL(shotFolder)},
        OperationRow{"browseFolder",
                     [](auto& c) { c.browseFolder(shotFolder); },
                     "browseFolder",
                     {AppleEventDescriptor::fileURL(shotFolder)},
                     false},
        OperationRow{"selectVariantInFolder",
                     [](auto& c) { c.selectVariant("A_001.IIQ", shotFolder); },
                     "selectVariantInFolder",
                     {text(QString::fromUtf8("/Volumes/Shoot/Capture/Look 1 é")), text("A_001.IIQ")},
                     false},
        OperationRow{"selectVariantInFolderPath",
                     [](auto& c) { c.selectVariant("A_001.IIQ", QString("/p")); },
                     "selectVariantInFolder",
                     {text("/p"), text("A_001.IIQ")},
                     false},
        OperationRow{"selectVariantsInFolder",
                     [](auto& c) {
                         // The folder goes as decoded path text and all names as one list
                         // argument.
                         c.selectVariants({"A_001.IIQ", "A_002.IIQ"}, shotFolder);
                     },
                     "selectVariantsInFolder",
                     {text(QString::fromUtf8("/Volumes/Shoot/Capture/Look 1 é")),
                      list({text("A_001.IIQ"), text("A_002.IIQ")})},
                     false},
        OperationRow{"selectVariantsInFolderPath",
                     [](auto& c) { c.selectVariants({"x\"; do shell script"}, QString("/p")); },
                     "selectVariantsInFolder",
                     {text("/p"), list({text("x\"; do shell script")})},
                     false},
        OperationRow{"makeDirsAndFaves",
                     [](auto& c) {
                         // The names go as one list and the flag as a boolean, both passed through
                         // as given.
                         c.makeDirsAndFaves({"Look 1", "Look 2"}, true);
                     },
                     "makeDirsAndFaves",
                     {list({text("Look 1"), text("Look 2")}), AppleEventDescriptor::boolean(true)},
                     true,
                     text("made")},
        OperationRow{
            "addFavoritesOne",
            [](auto& c) { c.addFavorites({shotFolder}); },
            "addFavorites",
            {list({AppleEventDescriptor::fileURL(shotFolder)}), AppleEventDescriptor::boolean(false)},
            true},
        OperationRow{
            "addFavoritesTwo",
            [](auto& c) {
                // The URLs stay file-URL descriptors inside one list, followed by a false boolean
                // that the call itself never supplies.
                c.addFavorites({shotFolder, otherFolder});
            },
            "addFavorites",
            {list({AppleEventDescriptor::fileURL(shotFolder), AppleEventDescriptor::fileURL(otherFolder)}),
             AppleEventDescriptor::boolean(false)},
            true},
        OperationRow{"removeFavoritesOne",
                     [](auto& c) { c.removeFavorites({shotFolder}); },
                     "removeFavorites",
                     {AppleEventDescriptor::fileURL(shotFolder)},
                     true},
        OperationRow{"removeFavoritesThree",
                     [](auto& c) {
                         // Unlike addFavorites, each URL becomes its own argument, so three
                         // folders give three arguments.
                         c.removeFavorites({shotFolder, otherFolder, thirdFolder});
                     },
                     "removeFavorites",
                     {AppleEventDescriptor::fileURL(shotFolder), AppleEventDescriptor::fileURL(otherFolder),
                      AppleEventDescriptor::fileURL(thirdFolder)},
                     true},
        OperationRow{
            "removeAllFavorites", [](auto& c) { c.removeAllFavorites(); }, "removeAllFavorites", {}, true},
        OperationRow{"favoritesList",
                     [](auto& c) { c.favoritesList(); },
                     "favoritesList",
                     {},
                     true,
                     Corvane::stringListDescriptor({"b"})},
        OperationRow{"browseCollection",
                     [](auto& c) { c.browseCollection("Shots"); },
                     "browseCollection",
                     {text("Shots")},
                     true},
        OperationRow{"collectionInfo",
                     [](auto& c) { c.collectionInfo("Shots"); },
                     "collectionInfo",
                     {text("Shots")},
                     true,
                     collectionList},
        OperationRow{"folderInfo",
                     [](auto& c) { c.folderInfo(shotFolder); },
                     "folderInfo",
                     {AppleEventDescriptor::fileURL(shotFolder)},
                     true,
                     Corvane::toDescriptor(QList<bool>{true, false, false, false, true})},
        OperationRow{
            "variantsIn", [](auto& c) { c.variantsIn("Shots"); }, "variantsIn", {text("Shots")}, true},
        OperationRow{
            "activateCaptureOne", [](auto& c) { c.activateCaptureOne(); }, "activateCaptureOne", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every test here starts with a matching application running, so no call stops at the not-running
// check.
class OperationResults : public CaptureOneFixture {
protected:
    void SetUp() override {
        CaptureOneFixture::SetUp();
        setRunning(true);
    }
};

// A text answer is returned unchanged. A null or integer answer raises ResultError unexpectedType,
// naming the handler and the string type it expected.
TEST_F(OperationResults, SetCaptureFolderNeedsText) {
    host->answer("setCaptureFolder", text("/Volumes/Shoot/Capture/Look 1"));
    CaptureOne::CaptureOne object;
    EXPECT_EQ(object.setCaptureFolder(QString("/Volumes/Shoot/Capture/Look 1")),
              "/Volumes/Shoot/Capture/Look 1");
    for (const auto& answer : {AppleEventDescriptor::nullDescriptor(), AppleEventDescriptor::int32(1)}) {
        host->answer("setCaptureFolder", answer);
        const auto error = caught<Corvane::ResultError>([&] { object.setCaptureFolder(QString("/a")); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), Corvane::ResultError::Kind::unexpectedType);
        EXPECT_EQ(error->method(), "setCaptureFolder");
        EXPECT_EQ(error->expected(), Corvane::DescriptorType::string);
    }
}

// Here a wrong answer type surfaces as CaptureOneError rather than ResultError. The expected type
// is given as the text "String", and the failure reason quotes the handler name.
TEST_F(OperationResults, MakeDirsAndFavesNeedsText) {
    CaptureOne::CaptureOne object;
    host->answer("makeDirsAndFaves", text("Made 2"));
    EXPECT_EQ(object.makeDirsAndFaves({"A", "B"}, false), "Made 2");
    for (const auto& answer : {AppleEventDescriptor::nullDescriptor(), AppleEventDescriptor::int32(2)}) {
        host->answer("makeDirsAndFaves", answer);
        const auto error = caught<CaptureOne::CaptureOneError>([&] { object.makeDirsAndFaves({"A"}, true); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), CaptureOne::CaptureOneError::Kind::unexpectedType);
        EXPECT_EQ(error->method(), "makeDirsAndFaves");
        EXPECT_EQ(error->expected(), "String");
        EXPECT_EQ(error->failureReason(), "Script \"makeDirsAndFaves\" did not return a String as expected.");
    }
}

// Duplicates are dropped and the rest sorted case-sensitively: b, A, b, a gives A, a, b, with
// uppercase first. An empty list gives an empty result, and a single text instead of a list
// throws.
TEST_F(OperationResults, FavoritesListIsUniqueAndSorted) {
    CaptureOne::CaptureOne object;
    host->answer("favoritesList", Corvane::stringListDescriptor({"b", "A", "b", "a"}));
    EXPECT_EQ(object.favoritesList(), QStringList({"A", "a", "b"}));
    host->answer("favoritesList", AppleEventDescriptor::listDescriptor());
    EXPECT_EQ(object.favoritesList(), QStringList());
    host->answer("favoritesList", text("b"));
    EXPECT_THROW(object.favoritesList(), Corvane::ResultError);
}

// With no answer set, variantsIn is empty, so every requested name counts 0, the empty name
// included. With answers, a name counts the variants that start with it: Shot1 matches Shot1_001,
// Shot1_002 and Shot10_001 for 3, and the empty name matches all 4. A favourite not requested
// (Other) is added with its count, and favoritesList comes after the variantsIn calls.
TEST_F(OperationResults, VariantsAndValidation) {
    CaptureOne::CaptureOne object;
    EXPECT_EQ(object.variantsIn("Shots"), QStringList());
    auto result = object.validate("Shots", {"Shot1", ""}, false);
    EXPECT_EQ(result.comparatorCollection, "Shots");
    EXPECT_EQ(result.result, (std::map<QString, qint64>{{"Shot1", 0}, {"", 0}}));

    host->answer("variantsIn",
                 Corvane::stringListDescriptor({"Shot1_001", "Shot1_002", "Shot10_001", "Other_1"}));
    host->answer("favoritesList", Corvane::stringListDescriptor({"Other", "Shot1"}));
    result = object.validate("Shots", {"Shot1", "Shot2", ""}, true);
    EXPECT_EQ(result.result, (std::map<QString, qint64>{{"Shot1", 3}, {"Shot2", 0}, {"", 4}, {"Other", 1}}));
    EXPECT_EQ(host->handlers(), QStringList({"variantsIn", "variantsIn", "variantsIn", "favoritesList"}));
}

// The first failing variantsIn ends validate with that ScriptError, and no further handler is
// called.
TEST_F(OperationResults, ValidationStopsAtTheFirstError) {
    CaptureOne::CaptureOne object;
    host->fail("variantsIn", {{Platform::AppleScriptErrorMessage, "No collection"}});
    EXPECT_THROW(object.validate("Shots", {"A"}, true), Corvane::ScriptError);
    EXPECT_EQ(host->handlers(), QStringList{"variantsIn"});
}

// A two-string answer is rejected with ResultError, which expects a list. The five booleans true,
// false, true, false, false give rawValue 5: 1 + 4, so the first element is the lowest bit.
TEST_F(OperationResults, CollectionAndFolderInformation) {
    CaptureOne::CaptureOne object;
    host->answer("collectionInfo", collectionList);
    const auto info = object.collectionInfo("Shots");
    EXPECT_EQ(info.collectionName, "Shots");
    EXPECT_EQ(info.kind, CaptureOne::CaptureOneCollection::Kind::album);
    EXPECT_EQ(info.variantCount, 3);
    EXPECT_EQ(info.folder, shotFolder);
    EXPECT_EQ(info.rules, "rule");
    host->answer("collectionInfo", Corvane::stringListDescriptor({"Shots", "album"}));
    const auto error = caught<Corvane::ResultError>([&] { object.collectionInfo("Shots"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->expected(), Corvane::DescriptorType::list);

    host->answer("folderInfo", Corvane::toDescriptor(QList<bool>{true, false, true, false, false}));
    EXPECT_EQ(object.folderInfo(shotFolder).rawValue, 5);
    host->answer("getCaptureFolder", AppleEventDescriptor::fileURL(shotFolder));
    EXPECT_EQ(object.getCaptureFolder(), shotFolder);
}

// The records read from lists keep their descriptor type in a process-wide setting: a
// typed call whose answer does not read names the setting's current value.
TEST_F(OperationResults, RecordsNameTheCurrentValueOfTheirDescriptorType) {
    // The script is loaded directly so executeHandlerValue can be called with the CaptureNaming
    // record type.
    CaptureOne::CaptureOne object;
    const std::shared_ptr<Platform::CompiledScript> script = Corvane::loadAppleScript(scriptURL);
    // One string is too short for either record, so both calls throw a ResultError that names the
    // setting's current type.
    const AppleEventDescriptor tooShort = Corvane::stringListDescriptor({"Shots"});
    host->answer("collectionInfo", tooShort);
    host->answer("getCaptureName", tooShort);
    const struct {
        const char* name;
        std::atomic<Corvane::DescriptorType>& setting;
        std::function<void()> call;
    } records[] = {
        {"collection information", CaptureOne::CaptureOneCollection::Information::descriptorTypeValue,
         [&] { object.collectionInfo("Shots"); }},
        {"capture naming", CaptureOne::CaptureNaming::descriptorTypeValue,
         [&] { Corvane::executeHandlerValue<CaptureOne::CaptureNaming>(*script, "getCaptureName"); }},
    };
    for (const auto& record : records) {
        SCOPED_TRACE(record.name);
        // Returns unknown when nothing is thrown, so a call that unexpectedly succeeds fails the
        // comparison.
        const auto expected = [&] {
            const auto error = caught<Corvane::ResultError>(record.call);
            return error ? error->expected() : Corvane::DescriptorType::unknown;
        };
        EXPECT_EQ(expected(), Corvane::DescriptorType::list);
        record.setting = Corvane::DescriptorType::record;
        const Corvane::DescriptorType changed = expected();
        // Puts the process-wide setting back to list before the check, so later tests see the
        // usual value whatever the outcome.
        record.setting = Corvane::DescriptorType::list;
        EXPECT_EQ(changed, Corvane::DescriptorType::record);
    }
}

// The handler's message and number reach the caller unchanged, in a couldNotExecute ScriptError
// that names the handler.
TEST_F(OperationResults, HandlerFailurePassesThrough) {
    CaptureOne::CaptureOne object;
    host->fail("addFavorites", {{Platform::AppleScriptErrorMessage, "Session has no favourites"},
                                {Platform::AppleScriptErrorNumber, -2700}});
    const auto error = caught<Corvane::ScriptError>([&] { object.addFavorites({shotFolder}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Corvane::ScriptError::Kind::couldNotExecute);
    EXPECT_EQ(error->method(), "addFavorites");
    EXPECT_EQ(error->description(), "Session has no favourites");
    EXPECT_EQ(error->number(), -2700);
}

// Percent escapes are decoded: %20 becomes a space and %C3%A9 becomes é. A literal % in a local
// file name comes back unchanged.
TEST(FolderPath, PlainDecodedPath) {
    EXPECT_EQ(CaptureOne::folderPath(QUrl("file:///Volumes/Shoot/Look%201%20%C3%A9")),
              QString::fromUtf8("/Volumes/Shoot/Look 1 é"));
    EXPECT_EQ(CaptureOne::folderPath(QUrl::fromLocalFile("/a/50%")), "/a/50%");
}

} // namespace
