/*
 * Turns modifier key presses and releases into a callback carrying the full modifier set, through
 * a child KeyView that holds the focus. report maps the key to its modifier flag, corrects the
 * event's flags for it, and calls back only when the set differs from the last one reported. Keys
 * that are not modifiers go to QWidget's handling.
 */
#include "ui_kit/ui_extensions/KeyboardEvent.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace TessUIExtensions {

namespace {

// AltGr counts as Alt and either Super key as Meta; any other key gives NoModifier, which report
// declines.
Qt::KeyboardModifier modifierOf(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    default:
        break;
    }
    return Qt::NoModifier;
}

} // namespace

KeyView::KeyView(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Clicks pass through to the widgets around it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool KeyView::report(QKeyEvent* event, bool pressed) {
    const Qt::KeyboardModifier modifier = modifierOf(event->key());
    if (modifier == Qt::NoModifier) {
        return false;
    }
    // Platforms differ in whether a modifier key's own event already carries its
    // flag; settle it from the key itself.
    Qt::KeyboardModifiers flags = event->modifiers();
    // Pressing Shift where the event lacks ShiftModifier still yields Shift set; releasing it
    // clears Shift even if the event still carries it.
    flags.setFlag(modifier, pressed);
    // Only changes are reported: an auto-repeated or repeated event is not one.
    if (m_callback && flags != m_flags) {
        m_flags = flags;
        m_callback(flags);
    }
    event->accept();
    return true;
}

void KeyView::keyPressEvent(QKeyEvent* event) {
    if (!report(event, true)) {
        QWidget::keyPressEvent(event);
    }
}

void KeyView::keyReleaseEvent(QKeyEvent* event) {
    if (!report(event, false)) {
        QWidget::keyReleaseEvent(event);
    }
}

KeyView* onModifierFlagsChanged(QWidget* view, ModifierFlagsCallback callback) {
    auto* keyView = new KeyView(view);
    keyView->setCallback(std::move(callback));
    keyView->setGeometry(view->rect());
    keyView->lower();
    keyView->show();
    // Deferred to a later event-loop pass; the QPointer skips the focus call when the KeyView is
    // gone by then.
    QTimer::singleShot(0, keyView, [keyView = QPointer<KeyView>(keyView)] {
        if (keyView && keyView->window()) {
            keyView->setFocus(Qt::OtherFocusReason);
        }
    });
    return keyView;
}

} // namespace TessUIExtensions
