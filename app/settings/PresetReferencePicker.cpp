/*
 * Keeps a combo box in step with a user default that holds a preset reference. rebuild lists the
 * presets with each entry's raw reference as item data, then selects the stored value. It runs at
 * construction and whenever the store reports changed presets. showStoredValue selects the stored
 * value again on any change of the default. choose writes the user's pick back and removes the key
 * for an entry with empty data.
 */
#include "app/settings/PresetReferencePicker.h"

#include "app/data/presets/CapturePatternPreset.h"
#include "app/data/presets/OutputPatternPreset.h"
#include "ui_kit/ui_extensions/TextHelpers.h"

namespace Tessery {

namespace {

// Adds one entry per built-in preset of type P; its data is the raw form of the reference that
// reference builds from the preset's identifier.
template <PatternPreset P>
void addBuiltIns(QComboBox& picker, PatternPresetBox (*reference)(QString)) {
    for (const P preset : PatternPresetCases<P>::all) {
        picker.addItem(TessUIExtensions::localized(displayName(preset)),
                       reference(identifier(preset)).rawValue());
    }
}

} // namespace

PresetReferencePicker::PresetReferencePicker(Platform::UserDefaults& defaults, PresetManager& presets,
                                             QString key, PresetKind kind,
                                             std::optional<PatternPresetBox> declaredDefault, QWidget* parent)
    : QComboBox(parent)
    , m_defaults(defaults)
    , m_presets(presets)
    , m_key(std::move(key))
    , m_kind(kind)
    , m_declaredDefault(std::move(declaredDefault)) {
    setObjectName(m_key);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rebuild();
    // activated fires only on a user's choice and not on setCurrentIndex, so showStoredValue never
    // writes back to the default.
    connect(this, &QComboBox::activated, this, &PresetReferencePicker::choose);
    connect(&m_presets, &PresetManager::presetsChanged, this, &PresetReferencePicker::rebuild);
    m_defaults.observe(m_key, this, [this] { showStoredValue(); });
}

std::optional<PatternPresetBox> PresetReferencePicker::shownReference() const {
    // An index of -1 means nothing is selected.
    return currentIndex() < 0 ? std::nullopt : PatternPresetBox::fromRawValue(currentData().toString());
}

void PresetReferencePicker::rebuild() {
    Platform::assertMainThread();
    // Signals are blocked so that clearing and refilling emit no index changes partway through.
    const QSignalBlocker blocker(this);
    clear();
    if (m_kind == PresetKind::output) {
        addItem(tr("None"), QString());
        insertSeparator(count());
        addBuiltIns<OutputPatternPreset>(*this, &PatternPresetBox::systemOutput);
    } else {
        addBuiltIns<CapturePatternPreset>(*this, &PatternPresetBox::systemCapture);
    }
    insertSeparator(count());
    for (const TokenPreset& preset : m_presets.presets(m_kind)) {
        // A preset without an id has no reference and is left out.
        if (preset.id) {
            addItem(preset.name, PatternPresetBox::userDefined(*preset.id).rawValue());
        }
    }
    // clear dropped the selection, so the stored value is selected again.
    showStoredValue();
}

void PresetReferencePicker::showStoredValue() {
    // Blocked so that selecting the stored value emits no change signals.
    const QSignalBlocker blocker(this);
    const QString stored = m_defaults.string(m_key);
    std::optional<PatternPresetBox> shown =
        stored.isNull() ? std::nullopt : PatternPresetBox::fromRawValue(stored);
    // An unset or unreadable value falls back to the declared default; findData gives -1 when no
    // entry matches, e.g. a deleted preset's id, which clears the selection but leaves the key
    // stored.
    if (!shown) {
        shown = m_declaredDefault;
    }
    // "None" carries the empty text.
    setCurrentIndex(findData(shown ? shown->rawValue() : QString()));
}

void PresetReferencePicker::choose(int index) {
    const QString reference = itemData(index).toString();
    // Only the None entry carries empty data, so choosing it removes the key instead of storing
    // text.
    if (reference.isEmpty()) {
        m_defaults.remove(m_key);
    } else {
        m_defaults.setValue(m_key, reference);
    }
}

} // namespace Tessery
