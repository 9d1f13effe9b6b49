#pragma once

#include "app/data/presets/PresetManager.h"
#include "platform/defaults/UserDefaults.h"

#include <QWidget>

class QLineEdit;

namespace Tessery {

class DefaultsToggle;
class PresetReferencePicker;

// The "General" pane: the display options of the document window and the defaults
// that seed every new document, each control bound to its user default with no
// apply step. The pattern pickers offer the user's presets of the store.
class GeneralPreferencesView : public QWidget {
    Q_OBJECT

public:
    explicit GeneralPreferencesView(PresetManager& presets,
                                    Platform::UserDefaults& defaults = Platform::UserDefaults::standard(),
                                    QWidget* parent = nullptr);

    QLineEdit* testFolderField() const { return m_testFolder; }
    PresetReferencePicker* capturePicker() const { return m_capture; }
    PresetReferencePicker* outputPicker() const { return m_output; }

private:
    QWidget* makeTestFolderField();
    void commitTestFolderName();
    void showTestFolderName();

    Platform::UserDefaults& m_defaults;
    QLineEdit* m_testFolder = nullptr;
    PresetReferencePicker* m_capture = nullptr;
    PresetReferencePicker* m_output = nullptr;
};

} // namespace Tessery
