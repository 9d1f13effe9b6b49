// Compiled as view code by house.view_door; must not compile: a view that looks for its
// window's voice by walking up its parents instead of taking the one it is handed.
#include "app/views/editing/FailurePresenter.h"

#include <QWidget>

namespace Tessery {

void findsThePresenterItself(QWidget* view) {
    FailurePresenter::tell(view, QStringLiteral("The name is already taken."), QString());
}

} // namespace Tessery
