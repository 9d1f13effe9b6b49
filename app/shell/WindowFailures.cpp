/*
 * Forwards each failure report to the FailurePresenter of the DocumentWindow that encloses a
 * widget, found by walking up its parent chain. When no such window encloses it, a null presenter
 * is passed on together with the widget itself.
 */
#include "app/shell/WindowFailures.h"

#include "app/shell/DocumentWindow.h"
#include "app/views/editing/FailurePresenter.h"

#include <QWidget>

namespace Tessery::WindowFailures {

FailurePresenter* presenterOf(const QWidget* widget) {
    // The walk starts at the widget itself, so a DocumentWindow passed in is its own match, and it
    // ends at a widget without a parent.
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        if (const auto* window = qobject_cast<const DocumentWindow*>(at)) {
            return window->presenter();
        }
    }
    return nullptr;
}

void tell(QWidget* within, const QString& message, const QString& reason, const QString& suggestion) {
    FailurePresenter::tell(presenterOf(within), within, message, reason, suggestion);
}

void tellAnew(QWidget* within, const QString& message, const QString& reason, const QString& suggestion) {
    FailurePresenter::tellAnew(presenterOf(within), within, message, reason, suggestion);
}

void tellAnew(QWidget* within, const QString& message, const std::exception_ptr& error) {
    FailurePresenter::tellAnew(presenterOf(within), within, message, error);
}

} // namespace Tessery::WindowFailures
