#pragma once

#include "app/data/presets/PresetKind.h"
#include "app/data/presets/PresetManager.h"
#include "session_core/database/MatchingPattern.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace Tessery {

// The sheet that saves a document's pattern as a new user preset: the name
// ("New Preset" as placeholder) starts as the pattern's own and is edited on the
// prompt's copy only. "Save" stores a preset of the prompt's kind with the pattern
// text as handed in and closes the sheet; it is disabled while the name is empty
// and while a save runs, so one press stores one preset. A failed save is logged
// and leaves the sheet open.
class PresetSavePrompt : public QDialog {
    Q_OBJECT

public:
    PresetSavePrompt(PresetManager& presets, Keelstone::MatchingPattern pattern, PresetKind kind,
                     QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    const Keelstone::MatchingPattern& pattern() const { return m_pattern; }
    PresetKind kind() const { return m_kind; }

    void save();

private:
    void updateSaveButton();

    PresetManager& m_presets;
    Keelstone::MatchingPattern m_pattern;
    PresetKind m_kind;
    bool m_saving = false;
    QLineEdit* m_name = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace Tessery
