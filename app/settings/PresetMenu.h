#pragma once

#include "app/data/presets/PatternPreset.h"
#include "app/data/presets/PresetManager.h"
#include "app/data/presets/TokenPreset.h"
#include "session_core/database/MatchingPattern.h"
#include "ui_kit/ui_extensions/MenuText.h"
#include "ui_kit/ui_extensions/TextHelpers.h"

#include <QCoreApplication>
#include <QMenu>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Tessery {

// Removes a user preset from the store without asking; a failure is logged only.
void deleteUserPreset(PresetManager& presets, const TokenPreset& preset);

// What a PresetMenu hands back to its caller. A menu built without a pattern calls
// the first three, one built with a pattern the three "Pattern" ones, each with that
// pattern first; the caller leaves the other mode's callbacks empty.
template <PatternPreset P>
struct PresetMenuCallbacks {
    std::function<void()> savePreset;
    std::function<void(P)> setSystemPreset;
    std::function<void(const TokenPreset&)> setPreset;
    std::function<void(const Keelstone::MatchingPattern&)> savePatternPreset;
    std::function<void(const Keelstone::MatchingPattern&, P)> setSystemPresetPattern;
    std::function<void(const Keelstone::MatchingPattern&, const TokenPreset&)> setPresetPattern;
};

// The menu items that move patterns between a document and the preset store:
// "Save User Preset", "Delete User Preset" ›, a separator, "User Presets" › and
// "Tessery Presets" ›. It changes no pattern itself: choices go to the caller's
// callbacks; only deleting reaches the store. It holds copies of its lists and
// pattern, so the caller builds it anew when they change.
template <PatternPreset P>
class PresetMenu {
public:
    using Callbacks = PresetMenuCallbacks<P>;

    PresetMenu(PresetManager& presets, std::optional<Keelstone::MatchingPattern> pattern,
               std::vector<P> systemPresets, std::vector<TokenPreset> userPresets, Callbacks callbacks)
        : m_presets(&presets)
        , m_pattern(std::move(pattern))
        , m_systemPresets(std::move(systemPresets))
        , m_userPresets(std::move(userPresets))
        , m_callbacks(std::make_shared<const Callbacks>(std::move(callbacks))) {}

    // Appends the items to `menu`, a context menu or a submenu.
    void addItems(QMenu* menu) const {
        auto* save = menu->addAction(tr("Save User Preset"));
        save->setObjectName(QStringLiteral("saveUserPreset"));
        QObject::connect(save, &QAction::triggered, menu, [pattern = m_pattern, callbacks = m_callbacks] {
            if (pattern) {
                call(callbacks->savePatternPreset, *pattern);
            } else {
                call(callbacks->savePreset);
            }
        });

        QMenu* deleting = menu->addMenu(tr("Delete User Preset"));
        deleting->setObjectName(QStringLiteral("deleteUserPreset"));
        for (const TokenPreset& preset : m_userPresets) {
            QObject::connect(deleting->addAction(TessUIExtensions::menuItemText(preset.name)),
                             &QAction::triggered, menu,
                             [presets = m_presets, preset] { deleteUserPreset(*presets, preset); });
        }
        menu->addSeparator();

        QMenu* user = menu->addMenu(tr("User Presets"));
        user->setObjectName(QStringLiteral("userPresets"));
        for (const TokenPreset& preset : m_userPresets) {
            QObject::connect(user->addAction(TessUIExtensions::menuItemText(preset.name)),
                             &QAction::triggered, menu,
                             [pattern = m_pattern, callbacks = m_callbacks, preset] {
                                 if (pattern) {
                                     call(callbacks->setPresetPattern, *pattern, preset);
                                 } else {
                                     call(callbacks->setPreset, preset);
                                 }
                             });
        }

        QMenu* system = menu->addMenu(tr("Tessery Presets"));
        system->setObjectName(QStringLiteral("systemPresets"));
        for (const P preset : m_systemPresets) {
            QObject::connect(system->addAction(TessUIExtensions::localized(displayName(preset))),
                             &QAction::triggered, menu,
                             [pattern = m_pattern, callbacks = m_callbacks, preset] {
                                 if (pattern) {
                                     call(callbacks->setSystemPresetPattern, *pattern, preset);
                                 } else {
                                     call(callbacks->setSystemPreset, preset);
                                 }
                             });
        }
    }

private:
    static QString tr(const char* text) { return QCoreApplication::translate("PresetMenu", text); }

    template <typename F, typename... Args>
    static void call(const F& callback, const Args&... args) {
        if (callback) {
            callback(args...);
        }
    }

    PresetManager* m_presets;
    std::optional<Keelstone::MatchingPattern> m_pattern;
    std::vector<P> m_systemPresets;
    std::vector<TokenPreset> m_userPresets;
    std::shared_ptr<const Callbacks> m_callbacks;
};

} // namespace Tessery
