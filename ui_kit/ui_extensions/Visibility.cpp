/*
 * Helpers that change a widget's state and return the same widget, so a call can wrap the widget
 * where it is built.
 */
#include "ui_kit/ui_extensions/Visibility.h"

#include <QSizePolicy>
#include <QWidget>

namespace TessUIExtensions {

QWidget* enabled(QWidget* widget, bool flag) {
    widget->setEnabled(flag);
    return widget;
}

QWidget* debugOnly(QWidget* widget, bool flag) {
    if (!flag) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(false);
        widget->setSizePolicy(policy);
        widget->setVisible(false);
        widget->setEnabled(false);
    }
    return widget;
}

} // namespace TessUIExtensions
