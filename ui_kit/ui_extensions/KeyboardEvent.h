#pragma once

#include <QWidget>
#include <functional>

namespace TessUIExtensions {

using ModifierFlagsCallback = std::function<void(Qt::KeyboardModifiers)>;

// An invisible view behind another that takes the keyboard focus and reports every
// change of the modifier keys (Shift, Ctrl, Alt, Meta) to its owner's callback.
// It does not pass those key events on.
class KeyView : public QWidget {
    Q_OBJECT

public:
    explicit KeyView(QWidget* parent = nullptr);

    void setCallback(ModifierFlagsCallback callback) { m_callback = std::move(callback); }
    bool hasOwner() const { return bool(m_callback); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool report(QKeyEvent* event, bool pressed);

    ModifierFlagsCallback m_callback;
    Qt::KeyboardModifiers m_flags;
};

// Puts a KeyView behind `view`, calling `callback` with the new modifier flags at
// every change. Once the view is in a window, the KeyView takes the focus.
KeyView* onModifierFlagsChanged(QWidget* view, ModifierFlagsCallback callback);

} // namespace TessUIExtensions
