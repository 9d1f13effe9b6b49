#pragma once

#include <QWidget>

namespace TessLogging {
class LogViewer;
}

namespace TessGallery {

class PatternPane;
class SettingsPane;
class ShotSidebar;

// Every shared interface piece in one window: the shot sidebar, the settings form, the output
// pattern editor and the log viewer, side by side as a reviewer wants to compare them.
class GalleryWindow : public QWidget {
    Q_OBJECT
public:
    explicit GalleryWindow(QWidget* parent = nullptr);

    // Puts the pieces in the states a review should see: a token field focused with a bubble
    // selected, a long pattern out of focus, a pool entry and a log row selected.
    void showReviewState();

private:
    ShotSidebar* m_sidebar;
    SettingsPane* m_settings;
    PatternPane* m_patterns;
    TessLogging::LogViewer* m_log;
};

} // namespace TessGallery
