/*
 * Checks, against the fixture's fake list of running applications and its recording script host,
 * how the CaptureOne class recognises a running capture application by bundle identifier, reads
 * its version from the bundle's information dictionary, and picks and loads its action script.
 * Parameterised suites run tables of identifier and dictionary cases through one test body each,
 * and each PrintTo gives a row a readable name in the log. The script-location tests rely on the
 * fixture setting a process-wide override in SetUp and clearing it in TearDown, because the
 * override is read when each object is built. The last two tests skip the fixture and run on the
 * platform's own providers.
 */
#include "CaptureOneFixture.h"
#include "capture_one/corvane/ScriptError.h"
#include "platform/log/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

namespace {

using CaptureOne::SemanticVersion;
using Platform::RunningApplication;

// Adds nothing to the fixture and only groups the tests that search the running list.
class FindingCaptureOne : public CaptureOneFixture {};

// One bundle identifier and whether it should count as the capture application.
struct IdentifierRow {
    const char* identifier;
    bool isCaptureOne;
};

// Names the case where the test log shows its parameter.
void PrintTo(const IdentifierRow& row, std::ostream* out) {
    *out << row.identifier;
}

// Fixture for the identifier table: each row runs with the fixture's scoped providers installed.
class BundleIdentifiers : public CaptureOneFixture, public ::testing::WithParamInterface<IdentifierRow> {};

// Each row is the only running application, so the static finder and a new object's isRunning must
// both match the row's flag. If the two paths ever used different matching rules, this would show
// it.
TEST_P(BundleIdentifiers, WholeMatch) {
    applications->setApplications({{QString(GetParam().identifier), std::nullopt, 7, "App"}});
    EXPECT_EQ(CaptureOne::CaptureOne::findRunningCaptureOne().has_value(), GetParam().isCaptureOne);
    EXPECT_EQ(CaptureOne::CaptureOne().isRunning(), GetParam().isCaptureOne);
}

// The rows show whole-string, case-sensitive matching with literal dots. The two accepted prefixes
// with a two-digit suffix pass. A missing suffix, a one- or three-digit suffix, a trailing
// component, a dot replaced by another character, a leading character, uppercase letters, another
// vendor segment and the empty string all fail.
INSTANTIATE_TEST_SUITE_P(Cases, BundleIdentifiers,
                         ::testing::Values(IdentifierRow{"com.captureone.captureone16", true},
                                           IdentifierRow{"com.phaseone.captureone12", true},
                                           IdentifierRow{"com.captureone.captureone", false},
                                           IdentifierRow{"com.captureone.captureone1", false},
                                           IdentifierRow{"com.captureone.captureone123", false},
                                           IdentifierRow{"com.captureone.captureone16.helper", false},
                                           IdentifierRow{"comXcaptureoneXcaptureone16", false},
                                           IdentifierRow{"com.captureoneXcaptureone16", false},
                                           IdentifierRow{"xcom.captureone.captureone16", false},
                                           IdentifierRow{"com.CaptureOne.captureone16", false},
                                           IdentifierRow{"com.otherone.captureone16", false},
                                           IdentifierRow{"", false}));

// The entry with no identifier and the non-matching one are skipped. The first match in list order
// (process 3) wins even though a later entry also matches.
TEST_F(FindingCaptureOne, FirstListedWinsAndAnonymousOnesAreSkipped) {
    applications->setApplications(
        {{std::nullopt, std::nullopt, 1, "No identifier"},
         {QString("com.apple.finder"), std::nullopt, 2, "Finder"},
         {QString("com.phaseone.captureone12"), std::nullopt, 3, "Capture One 12"},
         {QString("com.captureone.captureone16"), std::nullopt, 4, "Capture One 23"}});
    // The static finder returns an optional application, so ASSERT_TRUE stops the test before the
    // dereference on the next line when nothing is found.
    const auto found = CaptureOne::CaptureOne::findRunningCaptureOne();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->processIdentifier, 3);
    // A fresh object reports the same application, so it uses the same first-match rule.
    EXPECT_EQ(CaptureOne::CaptureOne().captureOneApplication()->processIdentifier, 3);
}

// Helpers that write application bundles into a temporary directory and present one as the only
// running capture application.
class VersionDetection : public CaptureOneFixture {
protected:
    // A bundle with an information dictionary whose body is given.
    QUrl bundle(const QString& name, const QByteArray& dictionaryBody) {
        // The bundle is a directory with the given name inside the per-test temporary directory,
        // so names only need to be unique within one test.
        const QString path = dir.filePath(name);
        // mkpath creates the bundle directory and its Contents subdirectory in one call.
        QDir().mkpath(path + "/Contents");
        QFile info(path + "/Contents/Info.plist");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void and this one returns a QUrl.
        EXPECT_TRUE(info.open(QIODevice::WriteOnly));
        // The given body is wrapped in a minimal property-list document, so each case supplies
        // only its key/value elements, even malformed ones.
        info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                   dictionaryBody + "</dict></plist>");
        // The file is closed when info goes out of scope, so its contents are on disk before the
        // object under test reads them.
        return QUrl::fromLocalFile(path);
    }

    // Replaces the running list with one matching application (process 9) at the given bundle
    // location, or with no location when nullopt is passed.
    void runFrom(std::optional<QUrl> bundleURL) {
        applications->setApplications(
            {{QString("com.captureone.captureone16"), bundleURL, 9, "Capture One"}});
    }

    // Removed along with everything written into it when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(VersionDetection, FromTheInformationDictionary) {
    runFrom(bundle("C1.app", "<key>CFBundleIdentifier</key><string>com.captureone.captureone16</string>"
                             "<key>PhaseOneBuildProductVersion</key><string>16.6.1.17</string>"));
    EXPECT_EQ(CaptureOne::CaptureOne().captureOneVersion(), SemanticVersion(16, 6, 1));
}

// One dictionary body and the version it should produce; the name doubles as the generated test
// name.
struct VersionFixtureRow {
    const char* name;
    QByteArray body;
    SemanticVersion expected;
};

// Names the case where the test log shows its parameter.
void PrintTo(const VersionFixtureRow& row, std::ostream* out) {
    *out << row.name;
}

// Reuses the bundle helpers for the table of dictionary bodies.
class VersionFixtures : public VersionDetection, public ::testing::WithParamInterface<VersionFixtureRow> {};

// Each row gets a fresh bundle of the same name in its own temporary directory.
TEST_P(VersionFixtures, Dictionary) {
    runFrom(bundle("C1.app", GetParam().body));
    EXPECT_EQ(CaptureOne::CaptureOne().captureOneVersion(), GetParam().expected);
}

// Text "23.1" fills the missing patch with zero, giving 23.1.0. Every other row gives 0.0.0: the
// version key missing (even with a short version string present), an integer or real value instead
// of text, text that does not parse, and a dictionary that ends after its key.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionFixtures,
    ::testing::Values(
        VersionFixtureRow{"text", "<key>PhaseOneBuildProductVersion</key><string>23.1</string>", {23, 1, 0}},
        VersionFixtureRow{
            "missingKey", "<key>CFBundleShortVersionString</key><string>16.6</string>", {0, 0, 0}},
        VersionFixtureRow{"number", "<key>PhaseOneBuildProductVersion</key><integer>16</integer>", {0, 0, 0}},
        VersionFixtureRow{"real", "<key>PhaseOneBuildProductVersion</key><real>16.6</real>", {0, 0, 0}},
        VersionFixtureRow{
            "unreadableText", "<key>PhaseOneBuildProductVersion</key><string>beta</string>", {0, 0, 0}},
        VersionFixtureRow{"brokenDictionary", "<key>PhaseOneBuildProductVersion</key>", {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step replaces the running list and builds a new object. Four separate paths give 0.0.0: no
// bundle location, a location that does not exist, a directory with no Contents/Info.plist, and no
// running application at all.
TEST_F(VersionDetection, NoBundleOrNotRunningGivesZero) {
    runFrom(std::nullopt);
    EXPECT_EQ(CaptureOne::CaptureOne().captureOneVersion(), SemanticVersion(0, 0, 0));
    runFrom(QUrl::fromLocalFile(dir.filePath("Missing.app")));
    EXPECT_EQ(CaptureOne::CaptureOne().captureOneVersion(), SemanticVersion(0, 0, 0));
    QDir().mkpath(dir.filePath("Bare.app"));
    runFrom(QUrl::fromLocalFile(dir.filePath("Bare.app")));
    EXPECT_EQ(CaptureOne::CaptureOne().captureOneVersion(), SemanticVersion(0, 0, 0));
    applications->setApplications({});
    EXPECT_EQ(CaptureOne::CaptureOne().captureOneVersion(), SemanticVersion(0, 0, 0));
}

class ScriptLoading : public CaptureOneFixture {};

// The override is read at construction. earlier keeps the fixture's script and later uses the new
// one, even though earlier runs its action after the override changed. The host records both
// scripts as loaded, in call order.
TEST_F(ScriptLoading, OverrideAffectsOnlyLaterObjects) {
    setRunning(true);
    CaptureOne::CaptureOne earlier;
    const QUrl other = QUrl::fromLocalFile("/tmp/Other.scpt");
    CaptureOne::CaptureOne::setScriptURLOverride(other);
    CaptureOne::CaptureOne later;
    earlier.activateCaptureOne();
    later.activateCaptureOne();
    const auto calls = host->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].scriptURL, scriptURL);
    EXPECT_EQ(calls[1].scriptURL, other);
    EXPECT_EQ(host->loadedScripts(), (std::vector<QUrl>{scriptURL, other}));
}

// With an explicit URL, the constructor logs the script path under the CaptureOne category. Only
// the first entry is checked, so other entries may follow it.
TEST_F(ScriptLoading, LogsTheScriptLocation) {
    Platform::LogCapture capture("photo.vantmere.Oarlight");
    CaptureOne::CaptureOne object(QUrl::fromLocalFile("/x/CaptureOneActions.scpt"));
    const auto entries = capture.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().category, "CaptureOne");
    EXPECT_EQ(entries.front().message, "Initializing CaptureOne with script at /x/CaptureOneActions.scpt");
}

// With no script found, construction still succeeds. The failure comes out as a ScriptError from
// each action that needs the script, and no event reaches the host.
TEST_F(ScriptLoading, MissingResourceFailsTheActionNotTheProgram) {
    // No override and no resource bundle beside the test program.
    CaptureOne::CaptureOne::setScriptURLOverride(std::nullopt);
    setRunning(true);
    CaptureOne::CaptureOne object;
    const auto error =
        caught<Corvane::ScriptError>([&] { object.browseFolder(QUrl::fromLocalFile("/Shoot/Shot 1")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Corvane::ScriptError::Kind::couldNotLocateResource);
    EXPECT_EQ(error->failureReason(), "Could not locate bundle resource called Oarlight_CaptureOne.bundle");
    EXPECT_THROW(object.setCaptureFolder(QString("/Shoot/Shot 1")), Corvane::ScriptError);
    EXPECT_TRUE(host->events().empty());
    // Still the not-running answer first when Capture One is not there.
    setRunning(false);
    // Once nothing matching is running, addFavorites throws the not-running error instead of the
    // script error.
    EXPECT_THROW(object.addFavorites({QUrl::fromLocalFile("/a")}), CaptureOne::CaptureOneError);
}

// Three objects built without a script must log nothing at Error level or above, and at most one
// not-installed notice between them. Each object still throws a ScriptError when an action runs.
TEST_F(ScriptLoading, AMissingActionScriptIsNoErrorAndIsSaidAtMostOnce) {
    CaptureOne::CaptureOne::setScriptURLOverride(std::nullopt);
    Platform::LogCapture capture("photo.vantmere.Oarlight");
    // One object per open document, and the process's shared one.
    std::vector<std::unique_ptr<CaptureOne::CaptureOne>> documents;
    for (int document = 0; document < 3; ++document) {
        documents.push_back(std::make_unique<CaptureOne::CaptureOne>());
    }
    int notices = 0;
    for (const auto& entry : capture.entries()) {
        // Attaches the entry's message to any failure in this iteration, so a failing level check
        // shows which entry caused it.
        SCOPED_TRACE(entry.message.toStdString());
        EXPECT_LT(entry.level, Platform::LogLevel::Error);
        notices += entry.message.startsWith("The Capture One action script is not installed") ? 1 : 0;
    }
    EXPECT_LE(notices, 1);
    // Each object still says why an action cannot run.
    setRunning(true);
    for (const auto& object : documents) {
        EXPECT_THROW(object->activateCaptureOne(), Corvane::ScriptError);
    }
}

// refuseLoading makes the host reject the script. The second attempt must report the same
// couldNotLoadScript error, naming the fixture's script URL, as the first.
TEST_F(ScriptLoading, ScriptThatDoesNotLoadFailsEachCall) {
    setRunning(true);
    host->refuseLoading({{Platform::AppleScriptErrorMessage, "Not a script"}});
    CaptureOne::CaptureOne object;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto error = caught<Corvane::ScriptError>([&] { object.activateCaptureOne(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), Corvane::ScriptError::Kind::couldNotLoadScript);
        EXPECT_EQ(error->at(), scriptURL);
    }
}

// Without the fixture's scoped providers, nothing is running and the version is 0.0.0.
// setCaptureFolder and activateCaptureOne throw the not-running error, while browseFolder throws a
// ScriptError instead.
TEST(SystemPlatform, NothingRunsAndNothingIsSent) {
    // The platform's own providers: no capture application, no script engine.
    CaptureOne::CaptureOne object;
    EXPECT_FALSE(object.isRunning());
    EXPECT_FALSE(object.captureOneApplication());
    EXPECT_EQ(object.captureOneVersion(), SemanticVersion(0, 0, 0));
    // try/catch instead of EXPECT_THROW so the error's kind and description can be checked. FAIL
    // marks the case where nothing was thrown.
    try {
        object.setCaptureFolder(QString("/Shoot/Shot 1"));
        FAIL();
    } catch (const CaptureOne::CaptureOneError& error) {
        EXPECT_EQ(error.kind(), CaptureOne::CaptureOneError::Kind::captureOneNotRunning);
        EXPECT_EQ(error.description(), "Capture One is not running");
    }
    EXPECT_THROW(object.activateCaptureOne(), CaptureOne::CaptureOneError);
    EXPECT_THROW(object.browseFolder(QUrl::fromLocalFile("/Shoot")), Corvane::ScriptError);
}

// Two calls return the same address, so shared hands out a single object.
TEST(SharedInstance, IsCreatedOnce) {
    EXPECT_EQ(&CaptureOne::CaptureOne::shared(), &CaptureOne::CaptureOne::shared());
}

} // namespace
