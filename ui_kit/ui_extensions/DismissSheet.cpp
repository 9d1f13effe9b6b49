/*
 * Closes the window holding the given content, rejecting it when it is a dialog and closing it
 * otherwise.
 */
#include "ui_kit/ui_extensions/DismissSheet.h"

#include <QDialog>
#include <QWidget>

namespace TessUIExtensions {

void dismissSheet(QWidget* content) {
    QWidget* window = content->window();
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
        return;
    }
    window->close();
}

} // namespace TessUIExtensions
