/*
 * Seeds a new document's database from the user defaults: first its settings, then, given a preset
 * store, a capture pattern and an output pattern resolved from preset references. start runs this
 * seeding on the thread pool and reports its end through a shared future. run does the work
 * directly, each step in its own write of the worker's queue.
 */
#include "app/document/NewDocumentSeeding.h"

#include "app/data/AppDefaults.h"
#include "app/data/presets/PatternPresetBox.h"
#include "app/data/presets/PresetManager.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/ThreadPool.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Logger.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"

namespace Tessery::NewDocumentSeeding {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ShotlistDocument"));
    return instance;
}

std::optional<PatternPresetBox> presetReference(Platform::UserDefaults& defaults, const QString& key) {
    const QString raw = defaults.string(key);
    // A null string from the defaults gives no reference; any other text, even an empty one, is
    // handed to fromRawValue.
    if (raw.isNull()) {
        return std::nullopt;
    }
    return PatternPresetBox::fromRawValue(raw);
}

} // namespace

void run(SessionWorker& worker, PresetManager* presets, Platform::UserDefaults& defaults) {
    using Platform::Sql::Database;
    try {
        worker.dbQueue().write([&](Database& db) {
            Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, std::nullopt);
            const QString testFolderName = defaults.string(DefaultsKey::testFolderName);
            // A null default leaves the test folder name unset; an empty but non-null one is
            // stored as an empty name.
            settings.testFolderName =
                testFolderName.isNull() ? std::nullopt : std::optional<QString>(testFolderName);
            settings.autoMetadataImport = defaults.boolValue(DefaultsKey::autoMetadataImport);
            settings.save(db);
        });
        // The settings are already saved at this point, so without a preset store they still
        // stand.
        if (presets == nullptr) {
            return;
        }
        if (const auto reference = presetReference(defaults, DefaultsKey::capturePattern)) {
            if (const auto pattern = reference->pattern(*presets)) {
                logger().debug("Setting default capture pattern: %s", *pattern);
                worker.dbQueue().write(
                    [&](Database& db) { Keelstone::MatchingPattern::capturePattern(*pattern, db); });
            }
        }
        if (const auto reference = presetReference(defaults, DefaultsKey::outputPattern)) {
            // The output pattern is created only when the preset gives both a display name and a
            // pattern.
            if (const auto name = reference->displayName(*presets)) {
                if (const auto pattern = reference->pattern(*presets)) {
                    logger().debug("Setting default output pattern: %s", *pattern);
                    worker.dbQueue().write([&](Database& db) {
                        Keelstone::MatchingPattern::create(*name, *pattern, true, false, db);
                    });
                }
            }
        }
    } catch (const std::exception& error) {
        logger().error("Failed to read presets while making new document with error: %s",
                       Platform::describe(error));
    }
}

std::shared_future<void> start(std::shared_ptr<SessionWorker> worker, std::shared_ptr<PresetManager> presets,
                               Platform::UserDefaults& defaults) {
    auto done = std::make_shared<std::promise<void>>();
    // share() lets several callers wait on the same seeding.
    std::shared_future<void> finished = done->get_future().share();
    Platform::startInThreadPool(
        [worker = std::move(worker), presets = std::move(presets), &defaults, done]() mutable {
            run(*worker, presets.get(), defaults);
            // Both are main-thread objects: the last references go there.
            Platform::runOnMain([worker = std::move(worker), presets = std::move(presets)] {});
            done->set_value();
        });
    return finished;
}

} // namespace Tessery::NewDocumentSeeding
