#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QWidget>

namespace Tessery {

class DefaultsToggle;

// The "Advanced" pane: the regular-expression form of token previews and live
// monitoring of the capture folder, each bound to its user default.
class AdvancedPreferencesView : public QWidget {
    Q_OBJECT

public:
    explicit AdvancedPreferencesView(Platform::UserDefaults& defaults = Platform::UserDefaults::standard(),
                                     QWidget* parent = nullptr);

    DefaultsToggle* regexPreviewToggle() const { return m_regexPreview; }
    DefaultsToggle* liveFoldersToggle() const { return m_liveFolders; }

private:
    DefaultsToggle* m_regexPreview = nullptr;
    DefaultsToggle* m_liveFolders = nullptr;
};

} // namespace Tessery
