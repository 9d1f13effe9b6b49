#pragma once

#include <QObject>

class QAction;
class QActionGroup;
class QMenuBar;

namespace Platform {
class UserDefaults;
}

namespace Tessery {

class DocumentSettingsFollower;
class FocusedDocument;

// The application's entries of the View menu: the "File Count Badges" toggle (the
// user default "showFileCountBadges"), the "Shotlist Grouping" choice stored in the
// focused document (`focused`, handed in by the shell), and the four detail views
// (Ctrl+1…4) of the focused window. Without
// a focused document the grouping shows "Ungrouped" and ignores choices, and the four
// views do nothing; the toggle always works. Owned by the bar.
class ViewMenu : public QObject {
    Q_OBJECT

public:
    ViewMenu(QMenuBar* bar, Platform::UserDefaults& defaults, FocusedDocument& focused);

private:
    void updateGrouping();

    Platform::UserDefaults& m_defaults;
    FocusedDocument& m_focused;
    DocumentSettingsFollower* m_settings;
    QAction* m_badges = nullptr;
    QActionGroup* m_grouping = nullptr;
};

} // namespace Tessery
