/*
 * Tests two observations made through the preset store's database queue: a list of presets of one
 * kind, and the presence of one preset by identifier. Each test opens a store and starts observing
 * through the queue that PresetStoreAccess exposes. Values arrive asynchronously, so every check
 * waits with Testing::waitUntil. Changes go through the manager only after the first value has
 * arrived, so each later callback reflects a save or a removal.
 */
#include "app/data/presets/PresenceQuery.h"
#include "app/data/presets/PresetManager.h"
#include "app/data/presets/PresetQuery.h"
#include "app/data/presets/PresetStore.h"
#include "app/data/tests/PresetStoreAccess.h"
#include "app/data/tests/Printers.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace Tessery;

namespace {

// Keeps the names in the order the observation delivered them, so one QStringList comparison
// checks both membership and order.
QStringList names(const std::vector<TokenPreset>& presets) {
    QStringList result;
    for (const TokenPreset& preset : presets) {
        result << preset.name;
    }
    return result;
}

TEST(PresetQuery, ObservesThePresetsOfOneKindInNameOrder) {
    const auto manager = openPresetStore();
    std::optional<std::vector<TokenPreset>> latest;
    const auto cancellable = TokenPreset::PresetQuery{PresetKind::output}.observe(
        Tessery::PresetStoreAccess::queue(*manager),
        [&](const std::vector<TokenPreset>& presets) { latest = presets; });
    // The first value comes before any save and shows the empty store. ASSERT stops the test if no
    // value arrives, because the lines below dereference latest.
    ASSERT_TRUE(Testing::waitUntil([&] { return latest.has_value(); }));
    EXPECT_TRUE(latest->empty());
    EXPECT_TRUE(TokenPreset::PresetQuery::defaultValue().empty());

    manager->savePreset(TokenPreset{std::nullopt, QStringLiteral("Web 10"), PresetKind::output, QString()});
    manager->savePreset(TokenPreset{std::nullopt, QStringLiteral("Capture"), PresetKind::capture, QString()});
    manager->savePreset(TokenPreset{std::nullopt, QStringLiteral("Web 9"), PresetKind::output, QString()});
    // "Web 9" is expected before "Web 10" even though it was saved later, and the capture preset
    // is left out. So the order is neither insertion order nor plain character order, in which
    // "Web 10" would come first.
    EXPECT_TRUE(Testing::waitUntil([&] { return names(*latest) == QStringList{"Web 9", "Web 10"}; }));
}

TEST(PresenceQuery, FollowsOnePreset) {
    const auto manager = openPresetStore();
    const TokenPreset preset = manager->createPreset(PresetKind::capture);
    std::vector<std::optional<TokenPreset>> values;
    const auto cancellable = TokenPreset::PresenceQuery{preset.id}.observe(
        Tessery::PresetStoreAccess::queue(*manager),
        [&](const std::optional<TokenPreset>& value) { values.push_back(value); });
    ASSERT_TRUE(Testing::waitUntil([&] { return !values.empty(); }));
    EXPECT_EQ(values.back(), preset);
    manager->removePreset(preset);
    // Removing the preset must deliver one more value, nullopt, instead of ending the observation.
    ASSERT_TRUE(Testing::waitUntil([&] { return !values.back().has_value(); }));

    // The outer optional stays empty until the callback runs, and the inner one is empty when the
    // callback reports no preset. This lets the test tell "not called yet" apart from "called with
    // nothing".
    std::optional<std::optional<TokenPreset>> none;
    const auto noID = TokenPreset::PresenceQuery{std::nullopt}.observe(
        Tessery::PresetStoreAccess::queue(*manager),
        [&](const std::optional<TokenPreset>& value) { none = value; });
    ASSERT_TRUE(Testing::waitUntil([&] { return none.has_value(); }));
    EXPECT_FALSE(none->has_value());
}

} // namespace
