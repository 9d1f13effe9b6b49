/*
 * Fills one pattern row's preset menu: the built-in presets of a kind in their listed order, the
 * user's presets after a separator, then "Save User Preset" after another. The capture and output
 * variants differ only in the preset type.
 */
#include "app/views/PatternPresetMenus.h"

#include "app/data/CapturePatternPreset.h"
#include "app/data/OutputPatternPreset.h"

#include <QMenu>

namespace Tessery {
namespace {

template <typename Preset>
void fillMenu(QMenu* menu, const std::vector<TokenPreset>& userPresets, const PatternPresetActions& actions) {
    // Object names such as "preset:" plus the identifier let each entry be found by name.
    for (const Preset preset : PatternPresetCases<Preset>::all) {
        QAction* action = menu->addAction(displayName(preset));
        action->setObjectName(QStringLiteral("preset:") + identifier(preset));
        QObject::connect(action, &QAction::triggered, menu,
                         [apply = actions.apply, preset] { apply(identifier(preset), pattern(preset)); });
    }
    // The separator is added only with user presets, so no two separators meet.
    if (!userPresets.empty()) {
        menu->addSeparator();
        for (const TokenPreset& user : userPresets) {
            QAction* action = menu->addAction(user.name);
            // Two user presets with the same name get the same object name.
            action->setObjectName(QStringLiteral("userPreset:") + user.name);
            QObject::connect(action, &QAction::triggered, menu,
                             [apply = actions.apply, user] { apply(user.name, user.pattern); });
        }
    }
    menu->addSeparator();
    QAction* save = menu->addAction(QStringLiteral("Save User Preset"));
    save->setObjectName(QStringLiteral("save_user_preset"));
    QObject::connect(save, &QAction::triggered, menu, actions.saveAsPreset);
}

} // namespace

void fillCapturePresetMenu(QMenu* menu, const std::vector<TokenPreset>& userPresets,
                           const PatternPresetActions& actions) {
    fillMenu<CapturePatternPreset>(menu, userPresets, actions);
}

void fillOutputPresetMenu(QMenu* menu, const std::vector<TokenPreset>& userPresets,
                          const PatternPresetActions& actions) {
    fillMenu<OutputPatternPreset>(menu, userPresets, actions);
}

} // namespace Tessery
