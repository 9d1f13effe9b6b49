/*
 * Tests how a new ShotlistDocument seeds its database from user defaults and a PresetManager.
 * Settings come from the defaults, and capture and output patterns come from preset references.
 * The fixture registers the app defaults into a temporary ini file and opens a preset store in the
 * same folder. seeded() waits for the seeding future so the tests can read documentSettings and
 * matchingPattern rows back.
 */
#include "app/data/AppDefaults.h"
#include "app/data/presets/PresetManager.h"
#include "app/data/tests/PresetStoreAccess.h"
#include "app/document/ShotlistDocument.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/LogCapture.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using Platform::Sql::Database;

// A matchingPattern row; the defaulted == lets whole lists be compared.
struct StoredPattern {
    QString name;
    QString pattern;
    bool isOutput;
    bool isWizard;
    friend bool operator==(const StoredPattern&, const StoredPattern&) = default;
};

class NewDocumentSeedingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Registering the app defaults gives unset keys their registered values, which the first
        // test relies on.
        registerAppDefaults(defaults);
        presets = std::make_shared<PresetManager>(
            std::make_unique<Platform::Sql::DatabaseQueue>(folder.filePath(QStringLiteral("Presets.db"))));
    }

    // A new document whose seeding has ended.
    std::unique_ptr<ShotlistDocument> seeded() {
        auto document = ShotlistDocument::makeNew(defaults, presets);
        // Rows read before the seeding ends could be missing.
        document->seeding().wait();
        return document;
    }

    static Keelstone::DocumentSettings settings(ShotlistDocument& document) {
        return document.worker()->dbQueue().read(
            [](Database& db) { return Keelstone::DocumentSettings::fetchOrDefault(db); });
    }

    static std::vector<StoredPattern> patterns(ShotlistDocument& document) {
        return document.worker()->dbQueue().read([](Database& db) {
            std::vector<StoredPattern> result;
            // Ordering by id puts the capture pattern before the output pattern when both are
            // stored.
            for (const auto& row : db.fetchAll(QStringLiteral(
                     "SELECT name, pattern, isOutput, isWizard FROM matchingPattern ORDER BY id"))) {
                result.push_back(
                    {row.get<QString>(0), row.get<QString>(1), row.get<bool>(2), row.get<bool>(3)});
            }
            return result;
        });
    }

    QTemporaryDir folder;
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    std::shared_ptr<PresetManager> presets;
};

TEST_F(NewDocumentSeedingTest, WithoutChoicesTheSettingsTakeTheRegisteredValuesAndNoPattern) {
    auto document = seeded();
    EXPECT_TRUE(document->isNewDocument());
    const auto stored = settings(*document);
    EXPECT_FALSE(stored.testFolderName);
    EXPECT_TRUE(stored.autoMetadataImport);
    EXPECT_NE(stored.documentID, document->worker()->uuid()) << "the row gets an identifier of its own";
    // Seeding leaves exactly one settings row.
    EXPECT_EQ(document->worker()->dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM documentSettings"));
    }),
              1);
    EXPECT_TRUE(patterns(*document).empty());
}

TEST_F(NewDocumentSeedingTest, SettingsComeFromTheUserDefaults) {
    defaults.setValue(DefaultsKey::testFolderName, QStringLiteral("Tests"));
    defaults.setValue(DefaultsKey::autoMetadataImport, false);
    auto document = seeded();
    const auto stored = settings(*document);
    EXPECT_EQ(stored.testFolderName, QStringLiteral("Tests"));
    EXPECT_FALSE(stored.autoMetadataImport);
}

TEST_F(NewDocumentSeedingTest, PatternsComeFromTheChosenPresets) {
    struct Case {
        const char* capture;
        const char* output;
        std::vector<StoredPattern> expected;
    };
    const StoredPattern singleFolder{QStringLiteral("Capture"),
                                     QStringLiteral("{Shot shotName}_{RegexCount 4}{FileExtension}"), false,
                                     false};
    const StoredPattern sessionPath{QStringLiteral("Session Path"),
                                    QStringLiteral("{SessionPath}/{Filename}{OutputExtension jpg}"), true,
                                    false};
    // A reference with only one word, or one that names no preset, stores nothing and logs no read
    // failure.
    const std::vector<Case> cases{
        {"systemCapture singleFolder", nullptr, {singleFolder}},
        {nullptr, "systemOutput sessionPath", {sessionPath}},
        {"systemCapture singleFolder", "systemOutput sessionPath", {singleFolder, sessionPath}},
        // No preset reference, or one that names no preset: nothing stored, silently.
        {"singleFolder", "systemOutput", {}},
        {"systemCapture noSuchPreset", "userDefined 42", {}},
    };
    for (const Case& item : cases) {
        // Both keys are cleared on each pass so one case's value does not carry over into the
        // next.
        defaults.remove(DefaultsKey::capturePattern);
        defaults.remove(DefaultsKey::outputPattern);
        if (item.capture != nullptr) {
            defaults.setValue(DefaultsKey::capturePattern, QString::fromUtf8(item.capture));
        }
        if (item.output != nullptr) {
            defaults.setValue(DefaultsKey::outputPattern, QString::fromUtf8(item.output));
        }
        const Platform::LogCapture log(QStringLiteral("Tessery"));
        auto document = seeded();
        EXPECT_EQ(patterns(*document), item.expected)
            << (item.capture ? item.capture : "-") << " / " << (item.output ? item.output : "-");
        EXPECT_TRUE(log.messages().filter(QStringLiteral("Failed to read presets")).isEmpty());
    }
}

TEST_F(NewDocumentSeedingTest, AUserPresetGivesItsStoredPattern) {
    // A user preset is named by its id after "userDefined". The stored row is named "Capture" and
    // is neither an output nor a wizard pattern.
    TokenPreset preset = presets->createPreset(PresetKind::capture);
    preset.pattern = QStringLiteral("{Shot shotName}-{RegexCount 3}{FileExtension}");
    presets->savePreset(preset);
    defaults.setValue(DefaultsKey::capturePattern, QStringLiteral("userDefined %1").arg(*preset.id));
    const Platform::LogCapture log(QStringLiteral("Tessery"));
    auto document = seeded();
    EXPECT_EQ(patterns(*document),
              (std::vector<StoredPattern>{{QStringLiteral("Capture"), preset.pattern, false, false}}));
    // The log shows the pattern either redacted as <private> or in full.
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("Setting default capture pattern: <private>")) ||
        log.messages().contains(QStringLiteral("Setting default capture pattern: ") + preset.pattern));
}

TEST_F(NewDocumentSeedingTest, AFailingStepIsLoggedAndEndsTheSeedingKeepingWhatWasDone) {
    // Dropping the preset table makes the capture preset read fail. It is logged once; the
    // settings already seeded are kept, and the output step is skipped even though its reference
    // would store a pattern.
    Tessery::PresetStoreAccess::queue(*presets).write(
        [](Database& db) { db.execute(QStringLiteral("DROP TABLE tokenPreset")); });
    defaults.setValue(DefaultsKey::testFolderName, QStringLiteral("Kept"));
    defaults.setValue(DefaultsKey::capturePattern, QStringLiteral("userDefined 1"));
    defaults.setValue(DefaultsKey::outputPattern, QStringLiteral("systemOutput sessionPath"));
    const Platform::LogCapture log(QStringLiteral("Tessery"));
    auto document = seeded();
    EXPECT_EQ(log.messages()
                  .filter(QStringLiteral("Failed to read presets while making new document with error: "))
                  .size(),
              1);
    EXPECT_EQ(settings(*document).testFolderName, QStringLiteral("Kept"));
    EXPECT_TRUE(patterns(*document).empty()) << "the output step after the failure is skipped";
}

TEST_F(NewDocumentSeedingTest, WithoutAPresetStoreOnlyTheSettingsAreSeeded) {
    defaults.setValue(DefaultsKey::capturePattern, QStringLiteral("systemCapture singleFolder"));
    // A null preset manager seeds only the settings, so even a valid capture reference stores no
    // pattern.
    auto document = ShotlistDocument::makeNew(defaults, nullptr);
    document->seeding().wait();
    EXPECT_TRUE(settings(*document).autoMetadataImport);
    EXPECT_TRUE(patterns(*document).empty());
}

} // namespace
