/*
 * Fits a window into its screen once, on its first exposure. The filter on the widget waits for
 * its first Show to get the native window handle. It then watches that handle until the handle is
 * exposed, when the frame's size is known, removes both filters and calls fit.
 */
#include "app/shell/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace Tessery {

ScreenFit::ScreenFit(QWidget* window)
    : QObject(window)
    , m_window(window) {
    m_window->installEventFilter(this);
}

void ScreenFit::fit(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (available.contains(frame)) {
        return;
    }
    const QRect inner = window.geometry();
    // The decoration is the frame minus the client area; a 1000x728 frame around a 1000x700 window
    // gives 0x28.
    const QSize decoration(frame.width() - inner.width(), frame.height() - inner.height());
    const QSize size =
        window.size().boundedTo(available.size() - decoration).expandedTo(window.minimumSize());
    window.resize(size);
    // A window's position is its frame's.
    const int x =
        std::clamp(frame.left(), available.left(),
                   std::max(available.left(), available.right() + 1 - size.width() - decoration.width()));
    // As for x, the upper bound puts the frame's bottom on the area's bottom edge; a window still
    // taller than the area at its minimum size stays against the top.
    const int y =
        std::clamp(frame.top(), available.top(),
                   std::max(available.top(), available.bottom() + 1 - size.height() - decoration.height()));
    window.move(x, y);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Show && m_handle.isNull() &&
        m_window->windowHandle() != nullptr) {
        m_handle = m_window->windowHandle();
        m_handle->installEventFilter(this);
    } else if (watched == m_handle && event->type() == QEvent::Expose && m_handle->isExposed()) {
        // Once: later sizes are the user's.
        m_handle->removeEventFilter(this);
        m_window->removeEventFilter(this);
        fit(*m_window);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Tessery
