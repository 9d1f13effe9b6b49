#pragma once

#include <QWidget>

class QTabWidget;

namespace Platform {
class Updater;
class UserDefaults;
} // namespace Platform
namespace Quillmark {
class TokenManager;
}

namespace Tessery {

class PresetManager;
class TessUpdaterDelegate;

// What the Settings window's panes work with: the application's preset store, token
// manager, user defaults, updater and its delegate. None is owned; each outlives
// the window.
struct SettingsServices {
    PresetManager& presets;
    Quillmark::TokenManager& tokens;
    Platform::UserDefaults& defaults;
    Platform::Updater& updater;
    TessUpdaterDelegate& updaterDelegate;
};

// The application's Settings window: one tab per pane, "General", "Presets",
// "Advanced" and "Updates".
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    // The window with its four panes.
    explicit SettingsWindow(const SettingsServices& services, QWidget* parent = nullptr);
    // The window with empty tabs (for a shell that has no services yet).
    explicit SettingsWindow(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

private:
    void build();

    QTabWidget* m_tabs = nullptr;
};

} // namespace Tessery
