/*
 * Builds the main window that hosts one log viewer, with the viewer's toolbar on top and the
 * viewer as the central widget. open() keeps at most one such window alive at a time, and the
 * default title comes from the bundle name.
 */
#include "ui_kit/logging/LogWindow.h"

#include "platform/core/BundleInfo.h"
#include "ui_kit/logging/LogViewer.h"

#include <QPointer>
#include <QToolBar>

namespace TessLogging {

QString defaultWindowName(const QString& bundleName) {
    // An empty bundle name gives the generic title; otherwise " Logs" is appended, so a bundle
    // named X gives "X Logs".
    return bundleName.isEmpty() ? QStringLiteral("Log Viewer") : bundleName + QStringLiteral(" Logs");
}

QString defaultWindowName() {
    return defaultWindowName(QString::fromUtf8(Platform::BundleInfo::name));
}

LogWindow::LogWindow(const QString& windowName, QWidget* parent)
    : QMainWindow(parent)
    , m_viewer(new LogViewer) {
    setObjectName(QString::fromLatin1(identifier));
    setWindowTitle(windowName);
    addToolBar(m_viewer->toolBar());
    setCentralWidget(m_viewer);
    resize(900, 500);
}

LogWindow* LogWindow::open() {
    // The guarded pointer becomes null once the window closes and deletes itself, so the next call
    // builds a fresh window with an empty viewer.
    static QPointer<LogWindow> window;
    if (!window) {
        window = new LogWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace TessLogging
