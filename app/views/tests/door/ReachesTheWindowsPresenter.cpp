// Compiled as view code by house.view_door; must not compile: a view that reaches its
// window's presenter through the shell's window instead of taking the one it is handed.
#include "app/shell/DocumentWindow.h"
#include "app/views/editing/FailurePresenter.h"

#include <QWidget>

namespace Tessery {

void reachesTheWindowsPresenter(QWidget* view) {
    if (auto* window = qobject_cast<DocumentWindow*>(view->window())) {
        window->presenter()->tell(QStringLiteral("The name is already taken."), QString());
    }
}

} // namespace Tessery
