#pragma once

#include <QMainWindow>

namespace TessLogging {

class LogViewer;

// The application's bundle name followed by " Logs", or "Log Viewer" without a name.
QString defaultWindowName(const QString& bundleName);
QString defaultWindowName();

// The log viewer's window, "log_viewer": at most one is open at a time.
class LogWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* identifier = "log_viewer";

    explicit LogWindow(const QString& windowName = defaultWindowName(), QWidget* parent = nullptr);

    // Shows the open log window, or opens a new one with a new viewer without entries.
    static LogWindow* open();

    LogViewer* viewer() const { return m_viewer; }

private:
    LogViewer* m_viewer;
};

} // namespace TessLogging
