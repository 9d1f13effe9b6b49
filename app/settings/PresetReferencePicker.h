#pragma once

#include "app/data/presets/PatternPresetBox.h"
#include "app/data/presets/PresetKind.h"
#include "app/data/presets/PresetManager.h"
#include "platform/defaults/UserDefaults.h"

#include <QComboBox>
#include <optional>

namespace Tessery {

// A pop-up bound to a user default that holds a preset reference: the built-in
// presets of one kind, a divider and the user's presets of that kind by name, each
// standing for its reference; the output picker leads with "None", which removes
// the key. It follows the store while shown: a new, renamed or removed preset
// changes its entries, and the stored reference (a row id) stays. No stored value,
// or one that is no reference, shows `declaredDefault`; a reference that matches
// no entry shows no selection and stays stored until the user picks one.
class PresetReferencePicker : public QComboBox {
    Q_OBJECT

public:
    PresetReferencePicker(Platform::UserDefaults& defaults, PresetManager& presets, QString key,
                          PresetKind kind, std::optional<PatternPresetBox> declaredDefault,
                          QWidget* parent = nullptr);

    // The reference the picker shows, nullopt for "None" or no selection.
    std::optional<PatternPresetBox> shownReference() const;

private:
    void rebuild();
    void showStoredValue();
    void choose(int index);

    Platform::UserDefaults& m_defaults;
    PresetManager& m_presets;
    QString m_key;
    PresetKind m_kind;
    std::optional<PatternPresetBox> m_declaredDefault;
};

} // namespace Tessery
