#pragma once

#include "app/document/DocumentEdits.h"

#include <exception>
#include <functional>

class QString;
class QWidget;

namespace Tessery {

class FailurePresenter;

// How a view shows a failed edit: hands the edit's error to `show` (the view's log
// line, alert or warning) and says whether it failed. Nothing happens for a stored edit.
bool showEditFailure(const EditOutcome& outcome, const std::function<void(const std::exception&)>& show);

template <typename T>
bool showEditFailure(const EditResult<T>& result, const std::function<void(const std::exception&)>& show) {
    return showEditFailure(result.outcome, show);
}

// A failed edit the user asked for: `log` writes the view's log line, then the window's
// `presenter` (the view's ViewContext's) tells `message` with the error's reason over
// `over`, once until the same edit is stored again. Says whether it failed.
bool tellEditFailure(const EditOutcome& outcome, FailurePresenter* presenter, QWidget* over,
                     const QString& message, const std::function<void(const std::exception&)>& log);

template <typename T>
bool tellEditFailure(const EditResult<T>& result, FailurePresenter* presenter, QWidget* over,
                     const QString& message, const std::function<void(const std::exception&)>& log) {
    return tellEditFailure(result.outcome, presenter, over, message, log);
}

// As tellEditFailure, for a request the user made (a button, a menu item, a dialog's OK, a
// folder chosen): each one that fails is told, however often the same failed before.
// Keystrokes into one field are no request each: they take tellEditFailure.
bool tellRequestFailure(const EditOutcome& outcome, FailurePresenter* presenter, QWidget* over,
                        const QString& message, const std::function<void(const std::exception&)>& log);

template <typename T>
bool tellRequestFailure(const EditResult<T>& result, FailurePresenter* presenter, QWidget* over,
                        const QString& message, const std::function<void(const std::exception&)>& log) {
    return tellRequestFailure(result.outcome, presenter, over, message, log);
}

} // namespace Tessery
