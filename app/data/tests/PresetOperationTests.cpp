/*
 * Tests the asynchronous forms of the PresetManager operations, which take a context QObject and a
 * completion and deliver a DatabaseResult on the main thread instead of returning a value.
 * Deliveries gathers those results in arrival order and notes whether any arrived off the main
 * thread. Each test starts its operations, polls for the number of deliveries it expects, then
 * checks the results and the database through PresetStoreAccess. The cases cover start-order
 * execution, database errors passed to completions (forced by dropping the table), dropped
 * deliveries once the context is destroyed, renaming, and PatternPresetBox resolving built-in and
 * user-defined references.
 */
#include "app/data/presets/PatternPresetBox.h"
#include "app/data/presets/PresetManager.h"
#include "app/data/presets/PresetStore.h"
#include "app/data/tests/PresetStoreAccess.h"
#include "app/data/tests/Printers.h"
#include "platform/concurrency/MainThread.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/testing/TestEnvironment.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

using namespace Tessery;
using Platform::Sql::Database;
using Platform::Sql::DatabaseResult;

namespace {

// Collects what the operations deliver, with whether each arrived on the main thread.
template <typename T>
struct Deliveries {
    std::vector<DatabaseResult<T>> results;
    bool everOffMain = false;

    // The completion captures this, so a Deliveries object must outlive every pending delivery;
    // each test declares it before starting operations.
    PresetManager::Completion<T> collect() {
        return [this](const DatabaseResult<T>& result) {
            everOffMain = everOffMain || !Platform::isMainThread();
            results.push_back(result);
        };
    }
    // Waits for at least count results, so extra deliveries don't make it fail.
    bool waitFor(std::size_t count) {
        return Testing::waitUntil([&] { return results.size() >= count; });
    }
};

std::int64_t presetCount(PresetManager& manager) {
    return Tessery::PresetStoreAccess::queue(manager).read([](Database& db) {
        // value_or(-1) keeps a missing value apart from a real count of zero.
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM tokenPreset")).value_or(-1);
    });
}

// Once the table is gone every later statement on it fails, which forces DatabaseError into the
// completions.
void dropTable(PresetManager& manager) {
    Tessery::PresetStoreAccess::queue(manager).write(
        [](Database& db) { db.execute(QStringLiteral("DROP TABLE tokenPreset")); });
}

TEST(PresetOperations, RunInTheOrderStartedAndReportOnTheMainThread) {
    const auto manager = openPresetStore();
    QObject context;
    Deliveries<TokenPreset> created;
    for (const PresetKind kind : {PresetKind::capture, PresetKind::output, PresetKind::capture}) {
        manager->createPreset(kind, &context, created.collect());
    }
    // The caller never waits: nothing has been handed back before the event loop runs.
    EXPECT_TRUE(created.results.empty());
    // Results are read only after the poll has let the queued deliveries through.
    ASSERT_TRUE(created.waitFor(3));
    EXPECT_FALSE(created.everOffMain);
    QStringList names;
    for (const auto& result : created.results) {
        names << result.get().name;
    }
    // Numbering follows the order the creates were started, showing they ran one after another.
    EXPECT_EQ(names, (QStringList{"New Preset", "New Preset 2", "New Preset 3"}));
    EXPECT_EQ(created.results[1].get().kind, PresetKind::output);

    TokenPreset edited = created.results[0].get();
    edited.pattern = QStringLiteral("{Shot shotName}");
    Deliveries<void> saved;
    manager->savePreset(edited, &context, saved.collect());
    manager->duplicatePresets({edited.id}, &context, saved.collect());
    // The null id is skipped; only the output preset is removed.
    manager->removePresets({created.results[1].get().id, std::nullopt}, &context, saved.collect());
    ASSERT_TRUE(saved.waitFor(3));
    for (const auto& result : saved.results) {
        EXPECT_TRUE(result.succeeded());
    }
    const auto stored = Tessery::PresetStoreAccess::queue(*manager).read([](Database& db) {
        return db.fetchValues<QString>(
            QStringLiteral("SELECT name || '=' || pattern FROM tokenPreset ORDER BY id"));
    });
    // Trace: the first row gained the pattern; the duplicate ran while names 1 to 3 existed, so it
    // became "New Preset 4" with the same pattern; the second row was removed.
    EXPECT_EQ(stored, (std::vector<QString>{"New Preset={Shot shotName}",
                                            "New Preset 3=", "New Preset 4={Shot shotName}"}));

    Deliveries<TokenPreset> removed;
    manager->removePreset(created.results[2].get(), &context, removed.collect());
    ASSERT_TRUE(removed.waitFor(1));
    // removePreset delivers the preset it was given.
    EXPECT_EQ(removed.results[0].get(), created.results[2].get());
    EXPECT_FALSE(manager->preset(created.results[2].get().id).has_value());
}

TEST(PresetOperations, FailuresArriveAsTheDatabaseError) {
    const auto manager = openPresetStore();
    QObject context;
    dropTable(*manager);
    Deliveries<TokenPreset> created;
    Deliveries<void> others;
    manager->createPreset(PresetKind::capture, &context, created.collect());
    manager->savePreset(TokenPreset{std::nullopt, QStringLiteral("A"), PresetKind::capture, QString()},
                        &context, others.collect());
    // Id 1 need not exist: the failure comes from the missing table.
    manager->duplicatePresets({1}, &context, others.collect());
    manager->removePresets({1}, &context, others.collect());
    ASSERT_TRUE(created.waitFor(1));
    ASSERT_TRUE(others.waitFor(3));
    // get() rethrows the stored error; succeeded() reports it without throwing.
    EXPECT_THROW(created.results[0].get(), Platform::Sql::DatabaseError);
    for (const auto& result : others.results) {
        EXPECT_FALSE(result.succeeded());
    }
}

TEST(PresetOperations, NothingIsDeliveredOnceTheContextIsGone) {
    const auto manager = openPresetStore();
    Deliveries<TokenPreset> created;
    {
        // The context is destroyed at the end of this block, before the result can be delivered.
        QObject context;
        manager->createPreset(PresetKind::capture, &context, created.collect());
    }
    QObject marker;
    Deliveries<void> after;
    // Operations report in start order, so once this marker's result arrives the earlier one would
    // have arrived too.
    manager->savePreset(std::nullopt, &marker, after.collect());
    ASSERT_TRUE(after.waitFor(1));
    EXPECT_TRUE(created.results.empty());
    // The work itself still ran.
    EXPECT_EQ(presetCount(*manager), 1);
}

TEST(PresetOperations, RenameRereadsTheRowAndLeavesAGoneRowAlone) {
    const auto manager = openPresetStore();
    QObject context;
    TokenPreset preset = manager->createPreset(PresetKind::output);
    preset.pattern = QStringLiteral("{Filename}");
    manager->savePreset(preset);

    Deliveries<std::optional<TokenPreset>> renamed;
    // The name is stored exactly as given, spaces included; pattern and kind come back from the
    // re-read row.
    manager->renamePreset(preset.id, QStringLiteral("  Web  "), &context, renamed.collect());
    ASSERT_TRUE(renamed.waitFor(1));
    const auto stored = renamed.results[0].get();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name, "  Web  ");
    EXPECT_EQ(stored->pattern, "{Filename}");
    EXPECT_EQ(stored->kind, PresetKind::output);

    manager->removePresets(preset.id);
    // Renaming a removed id, or no id, delivers nullopt and inserts nothing, so the count stays 0.
    manager->renamePreset(preset.id, QStringLiteral("Back"), &context, renamed.collect());
    manager->renamePreset(std::nullopt, QStringLiteral("None"), &context, renamed.collect());
    ASSERT_TRUE(renamed.waitFor(3));
    EXPECT_FALSE(renamed.results[1].get().has_value());
    EXPECT_FALSE(renamed.results[2].get().has_value());
    EXPECT_EQ(presetCount(*manager), 0);
}

TEST(PresetOperations, PresetReferencesResolveWithoutBlocking) {
    const auto manager = openPresetStore();
    QObject context;
    TokenPreset preset = manager->createPreset(PresetKind::capture);
    preset.pattern = QStringLiteral("{Shot shotName}/x");
    manager->savePreset(preset);

    struct Case {
        PatternPresetBox box;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {PatternPresetBox::systemCapture(QStringLiteral("singleFolder")),
         QStringLiteral("{Shot shotName}_{RegexCount 4}{FileExtension}")},
        {PatternPresetBox::systemOutput(QStringLiteral("recipeFolder")),
         QStringLiteral("{OutputPattern}/{Filename}{OutputExtension jpg}")},
        {PatternPresetBox::systemOutput(QStringLiteral("nothing")), std::nullopt},
        {PatternPresetBox::userDefined(*preset.id), QStringLiteral("{Shot shotName}/x")},
        {PatternPresetBox::userDefined(*preset.id + 100), std::nullopt},
    };
    Deliveries<std::optional<QString>> patterns;
    for (const Case& row : cases) {
        row.box.pattern(*manager, &context, patterns.collect());
    }
    // Not even the built-in references answer synchronously.
    EXPECT_TRUE(patterns.results.empty());
    ASSERT_TRUE(patterns.waitFor(cases.size()));
    EXPECT_FALSE(patterns.everOffMain);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Built-in references answer without the store, so they may come back first.
        const auto& box = cases[i].box;
        // Results are matched by value, not position, because built-in answers may arrive first.
        const bool found =
            std::any_of(patterns.results.begin(), patterns.results.end(), [&](const auto& result) {
                return result.succeeded() && result.get() == cases[i].expected;
            });
        EXPECT_TRUE(found) << box.description().toStdString();
    }

    dropTable(*manager);
    Deliveries<std::optional<QString>> failed;
    // After the drop, a user-defined reference delivers the failure instead of a value.
    PatternPresetBox::userDefined(*preset.id).pattern(*manager, &context, failed.collect());
    ASSERT_TRUE(failed.waitFor(1));
    EXPECT_FALSE(failed.results[0].succeeded());
}

} // namespace
