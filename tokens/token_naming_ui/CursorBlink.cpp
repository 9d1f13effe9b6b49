/*
 * A widget-parented object toggles a cursor flag on its own timer and repaints the viewport at
 * every change, so paint code only needs to read isOn.
 */
#include "tokens/token_naming_ui/CursorBlink.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

namespace QuillmarkUI {

CursorBlink::CursorBlink(QWidget& viewport)
    : QObject(&viewport)
    , m_viewport(viewport)
    , m_timer(new QTimer(this)) {
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_on = !m_on;
        m_viewport.update();
    });
}

void CursorBlink::restart() {
    m_on = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (flashTime > 0) {
        // Each phase lasts half the flash time, so one on and one off make a full period: 1000 ms
        // gives 500 ms toggles. A flash time of zero or less leaves a steady cursor.
        m_timer->start(flashTime / 2);
    } else {
        m_timer->stop();
    }
    m_viewport.update();
}

void CursorBlink::stop() {
    m_timer->stop();
    m_on = false;
    m_viewport.update();
}

} // namespace QuillmarkUI
