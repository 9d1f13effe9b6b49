#pragma once

#include <QObject>

class QTimer;
class QWidget;

namespace QuillmarkUI {

// The blinking of a text cursor drawn by its widget: on at once after every edit or move,
// then on and off at the platform's flash time while the widget has focus.
class CursorBlink : public QObject {
    Q_OBJECT
public:
    // Repaints `viewport` at every change.
    explicit CursorBlink(QWidget& viewport);

    bool isOn() const { return m_on; }
    // Shows the cursor now and starts blinking again from there.
    void restart();
    void stop();

private:
    QWidget& m_viewport;
    QTimer* m_timer;
    bool m_on = false;
};

} // namespace QuillmarkUI
