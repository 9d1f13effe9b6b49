/*
 * Tests NodeStateManager's defaults, its rules for notifying observers, and which calls pass
 * through subclass overrides. SavingManager collects path and flag pairs in saved when its
 * overridden setter runs. That list tells apart calls that go through the virtual accessors from
 * calls bound to the base class.
 */
#include "QtPrinters.h"
#include "ui_kit/arborlin/NodeStateManager.h"
#include "ui_kit/arborlin/tests/SavingManager.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Arborlin;

namespace {

TEST(NodeStateManager, unknownPathsReadExpanded) {
    NodeStateManager manager;
    EXPECT_TRUE(manager.value(QStringLiteral("/A")));
    // collapseAll() touches only stored paths, so on an empty map it stores nothing and /A still
    // reads open.
    manager.collapseAll();
    EXPECT_TRUE(manager.value(QStringLiteral("/A")));
    EXPECT_TRUE(manager.states().empty());
}

TEST(NodeStateManager, setAllTouchesOnlyStoredPaths) {
    NodeStateManager manager;
    manager.setValue(QStringLiteral("/A"), false);
    manager.setValue(QStringLiteral("/B"), false);
    QSignalSpy spy(&manager, &NodeStateManager::statesChanged);
    manager.expandAll();
    // Two stored paths give exactly two signals, one for each setValue() inside setAll().
    EXPECT_EQ(spy.count(), 2); // one change per stored path
    EXPECT_TRUE(manager.value(QStringLiteral("/A")));
    EXPECT_EQ(manager.states(),
              (NodeStateManager::States{{QStringLiteral("/A"), true}, {QStringLiteral("/B"), true}}));
    manager.collapseAll();
    EXPECT_FALSE(manager.value(QStringLiteral("/B")));
    // /C was never stored and collapseAll() does not add it, so it reads open.
    EXPECT_TRUE(manager.value(QStringLiteral("/C")));
    EXPECT_EQ(manager.states().size(), 2u);
}

TEST(NodeStateManager, settingAnEqualMapDoesNotNotify) {
    NodeStateManager manager({{QStringLiteral("/A"), false}});
    QSignalSpy spy(&manager, &NodeStateManager::statesChanged);
    // An equal map changes nothing, so no signal is emitted; the different map after it emits one.
    manager.setStates({{QStringLiteral("/A"), false}});
    EXPECT_EQ(spy.count(), 0);
    manager.setStates({{QStringLiteral("/A"), true}});
    EXPECT_EQ(spy.count(), 1);
}

TEST(NodeStateManager, settingTheSameFlagStillNotifies) {
    NodeStateManager manager({{QStringLiteral("/A"), false}});
    QSignalSpy spy(&manager, &NodeStateManager::statesChanged);
    // setValue() emits even when the flag it stores is unchanged.
    manager.setValue(QStringLiteral("/A"), false);
    EXPECT_EQ(spy.count(), 1);
}

TEST(NodeStateManager, updateReadsAbsentAsExpanded) {
    NodeStateManager manager;
    QSignalSpy spy(&manager, &NodeStateManager::statesChanged);
    // An absent path reads as true, so the toggle stores false and emits once.
    manager.update(QStringLiteral("/A"), [](bool& expanded) { expanded = !expanded; });
    EXPECT_FALSE(manager.value(QStringLiteral("/A")));
    EXPECT_EQ(spy.count(), 1);
}

TEST(NodeStateManager, bindingGoesThroughOverrides) {
    SavingManager manager;
    TessUIExtensions::Binding<bool> binding = manager.binding(QStringLiteral("/A/B"));
    EXPECT_TRUE(binding());
    // Assigning a bool runs the binding's setter lambda and so the overridden setValue().
    binding = false;
    ASSERT_EQ(manager.saved.size(), 1u);
    EXPECT_EQ(manager.saved.front(), std::make_pair(QStringLiteral("/A/B"), false));
    EXPECT_FALSE(binding());
}

TEST(NodeStateManager, updateStoresThroughTheBaseSetter) {
    SavingManager manager;
    manager.update(QStringLiteral("/A"), [](bool& expanded) { expanded = false; });
    // update() calls the base setter directly, so nothing is saved, yet the flag is still stored.
    EXPECT_TRUE(manager.saved.empty());
    EXPECT_FALSE(manager.value(QStringLiteral("/A")));
}

TEST(NodeStateManager, setAllSavesThroughTheOverridableSetter) {
    SavingManager manager({{QStringLiteral("/A"), false}, {QStringLiteral("/B"), true}});
    manager.expandAll();
    // Saved in the map's key order, /A before /B.
    EXPECT_EQ(manager.saved, (std::vector<std::pair<QString, bool>>{{QStringLiteral("/A"), true},
                                                                    {QStringLiteral("/B"), true}}));
}

} // namespace
