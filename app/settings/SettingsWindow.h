#pragma once

#include <QWidget>

class QTabWidget;

namespace Tessery {

// The application's Settings window: one tab per pane.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs = nullptr;
};

} // namespace Tessery
