#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace Tessery {

// Keeps a top-level window's frame inside its screen's available area as it first shows.
// The window is sized to that area before it shows, when the frame the window manager
// adds (its title bar, its borders) is not known yet; once the window is exposed the
// frame is known, and the window gives up what of the frame lies beyond the area's
// edge, so that nothing at its bottom is out of reach. After that the window's size and
// place are the user's. Main thread.
class ScreenFit : public QObject {
    Q_OBJECT

public:
    // Watches `window`, which owns it.
    explicit ScreenFit(QWidget* window);

    // Shrinks and moves `window` so that its frame lies inside its screen's available
    // area, never below the window's minimum size.
    static void fit(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QPointer<QWindow> m_handle;
};

} // namespace Tessery
